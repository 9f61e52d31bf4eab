# The two commands people use: `make run` and `make test`. Both install what is missing first.
PRESET ?= $(if $(CI),ci,default)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

PREFIX ?= /usr/local

.PHONY: run test build bench setup fuzz monkey clean install uninstall package web serve asan

setup:
	@scripts/setup

build: setup
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build build -j $(JOBS)

# Only the program and what it needs (not the tests, fuzzers and sanitized copy make test builds).
run:
	@scripts/setup --run
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build build -j $(JOBS) --target quorlith
	./build/quorlith $(ARGS)

test: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

# The program, its fonts, desktop entry, icons, AppStream metadata and manual page under PREFIX
# (DESTDIR=... stages them elsewhere, as packagers do).
install: build
	cmake --install build --prefix $(PREFIX)

# Removes what `make install` put under PREFIX (the same PREFIX and DESTDIR as then).
uninstall:
	@cmake -DQUORLITH_BUILD=$(CURDIR)/build -DPREFIX=$(PREFIX) -P data/uninstall.cmake

# A Debian package in build/packages/.
package: build
	@cmake --build build --target package

# The page for the browser: build-web/quorlith.html with its script, wasm and packed fonts. The
# native build writes the fonts; emscripten (Debian's, offline) builds the rest.
WEB_ENV = NODE_PATH=/usr/share/nodejs
web: setup
	@scripts/setup --web build-web/sources
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build build -j $(JOBS) --target quorlith_fonts quorlith_cell_font quorlith_data
	@$(WEB_ENV) emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DQUORLITH_HOST_BUILD=$(CURDIR)/build -DQUORLITH_WEB_SOURCES=$(CURDIR)/build-web/sources \
	  $(if $(CI),-DQUORLITH_WERROR=ON) >/dev/null
	@$(WEB_ENV) cmake --build build-web -j $(JOBS)
	@cd build-web && echo "build-web: the page's files, $$(cat quorlith.html quorlith.js quorlith.wasm quorlith.data \
	  quorlith.css quorlith-icon.png quorlith.webmanifest sw.js icons/*.png | wc -c) bytes, its time-lapse worker $$(cat \
	  quorlith-timelapse.js quorlith-timelapse.wasm | wc -c) bytes"

# Serves the page on this machine only (PORT=8000 by default).
PORT ?= 8000
serve:
	@test -f build-web/quorlith.html || { echo "no page yet: run make web first"; exit 1; }
	@echo "Quorlith in the browser: http://127.0.0.1:$(PORT)/quorlith.html (Ctrl+C stops the server)"
	@cd build-web && python3 -m http.server $(PORT) --bind 127.0.0.1 >/dev/null

# Each benchmark nine times, interleaved with the others so that a busy spell of the machine
# falls on several of them; the console shows the aggregates, the closing table the medians and
# the best runs.
BENCH_ARGS ?= --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
bench: setup
	@scripts/setup --bench
	@cmake --preset bench >/dev/null
	@cmake --build build-bench -j $(JOBS)
	./build-bench/bench/quorlith_bench $(BENCH_ARGS)

# The whole tree (program, tests, fuzzers) built with clang, AddressSanitizer and UBSan into
# build-asan (warnings are errors under CI); `ctest --test-dir build-asan` then runs it.
asan: setup
	@cmake --preset asan $(if $(CI),-DQUORLITH_WERROR=ON) >/dev/null
	@cmake --build build-asan -j $(JOBS)

# Longer fuzzing runs of the font reader, the font option parser, the file opener and the script
# parser (SECONDS each).
SECONDS ?= 300
fuzz: setup
	@cmake --preset asan >/dev/null
	@cmake --build build-asan -j $(JOBS) --target fuzz_fon fuzz_setfont fuzz_session fuzz_script quorlith_fonts
	@mkdir -p build-asan/corpus_fon build-asan/corpus_setfont build-asan/corpus_session build-asan/corpus_script
	./build-asan/tests/fuzz/fuzz_fon -max_total_time=$(SECONDS) build-asan/corpus_fon build-asan/fonts
	./build-asan/tests/fuzz/fuzz_setfont -max_total_time=$(SECONDS) build-asan/corpus_setfont
	./build-asan/tests/fuzz/fuzz_session -max_total_time=$(SECONDS) build-asan/corpus_session tests/fuzz/seeds_session
	./build-asan/tests/fuzz/fuzz_script -max_total_time=$(SECONDS) build-asan/corpus_script tests/fuzz/script_seeds

# The random-input run for longer: COUNT random scripts of EVENTS events from SEED, on the
# program built with AddressSanitizer and UBSan. A failing seed is printed with its replay.
SEED ?= 1
COUNT ?= 1000
EVENTS ?= 2000
monkey: build
	./build/tests/e2e/quorlith_monkey --binary build/quorlith_asan --seed $(SEED) --count $(COUNT) \
	  --events $(EVENTS) --jobs $(JOBS)

clean:
	rm -rf build build-asan build-bench build-web

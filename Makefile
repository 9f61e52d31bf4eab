# The two commands people use: `make run` and `make test`. Both install what is missing first.
PRESET ?= $(if $(CI),ci,default)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

PREFIX ?= /usr/local

.PHONY: run test build bench setup fuzz monkey clean install package

setup:
	@scripts/setup

build: setup
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build build -j $(JOBS)

run: build
	./build/quorlith $(ARGS)

test: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

# The program, its fonts, desktop entry, icons, AppStream metadata and manual page under PREFIX
# (DESTDIR=... stages them elsewhere, as packagers do).
install: build
	cmake --install build --prefix $(PREFIX)

# A Debian package in build/packages/.
package: build
	@cmake --build build --target package

# Each benchmark five times, interleaved with the others so that a busy spell of the machine
# falls on several of them; the closing table takes the medians.
BENCH_ARGS ?= --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
	--benchmark_report_aggregates_only=true
bench: setup
	@scripts/setup --bench
	@cmake --preset bench >/dev/null
	@cmake --build build-bench -j $(JOBS)
	./build-bench/bench/quorlith_bench $(BENCH_ARGS)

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
	rm -rf build build-asan build-bench

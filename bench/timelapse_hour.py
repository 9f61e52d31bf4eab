#!/usr/bin/env python3
"""The time-lapse of an hour's making: writes an hour of continuous drawing as a script (a 125 Hz
mouse that never rests: strokes of the shape tools and the brush, fills, colour and tool picks),
then times `quorlith --timelapse` making its 20-second GIF of it, and (with --saved) of the
drawing the script's run saves at its end (the making in the file), and prints the figures.
With --runs N the hour is drawn in N runs instead, each saved and the next resumed from that
file with --open, a foreign picture dropped on the second; the time-lapse is the last file's
(its making holds every run and the picture).

    bench/timelapse_hour.py [build/quorlith] [--minutes 60] [--undo] [--saved] [--runs N] [--keep DIR]
"""
import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

AREA = (110, 50, 628, 436)           # well inside the drawing area
TOOL_KEYS = ["r", "e", "E", "R", "L", "p"]
REPORT_MS = 8                        # 125 reports a second


def hour_script(minutes, seed, undo, start=None):
    rnd = random.Random(seed)
    lines = start or ["seed 1", "wait 1s", "key r", "wait 500ms"]
    t_ms, end_ms = 0, minutes * 60_000
    x, y = 368, 243
    while t_ms < end_ms:
        choice = rnd.random()
        if choice < 0.08:      # another colour from the colour bar
            lines += [f"move {280 + 22 * rnd.randrange(16)} 458", "wait 8ms", "press left", "wait 60ms",
                      "release left", "wait 200ms"]
            t_ms += 268
            continue
        if choice < 0.16:      # another tool
            lines += [f"key {rnd.choice(TOOL_KEYS)}", "wait 100ms"]
            t_ms += 100
            continue
        if choice < 0.19:      # a fill
            lines += ["key f", "wait 50ms", f"move {rnd.randrange(AREA[0], AREA[2])} {rnd.randrange(AREA[1], AREA[3])}",
                      "wait 8ms", "press left", "wait 60ms", "release left", "wait 1s", "key r", "wait 50ms"]
            t_ms += 1168
            continue
        # A stroke of one to four seconds, the mouse reporting all the while.
        x, y = rnd.randrange(AREA[0], AREA[2]), rnd.randrange(AREA[1], AREA[3])
        lines += [f"move {x} {y}", "wait 8ms", "press left"]
        dx, dy = rnd.choice([-3, -2, -1, 1, 2, 3]), rnd.choice([-3, -2, -1, 1, 2, 3])
        for _ in range(rnd.randrange(125, 500)):
            if rnd.random() < 0.05:
                dx, dy = rnd.choice([-3, -2, -1, 1, 2, 3]), rnd.choice([-3, -2, -1, 1, 2, 3])
            x = min(max(x + dx, AREA[0]), AREA[2])
            y = min(max(y + dy, AREA[1]), AREA[3])
            lines += [f"wait {REPORT_MS}ms", f"move {x} {y}"]
            t_ms += REPORT_MS
        lines += ["wait 8ms", "release left", "wait 8ms"]
        t_ms += 24
        if undo and rnd.random() < 0.1:    # taken back
            lines += ["key Ctrl+Z", "wait 300ms"]
            t_ms += 300
    return "\n".join(lines) + "\n"


def foreign_png(path):
    """A 200 x 150 picture of four colours in bands, not made by Quorlith (no session)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes((x // 25 + y // 25) % 4 for x in range(200)) for y in range(150))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 200, 150, 8, 3, 0, 0, 0)) +
                chunk(b"PLTE", bytes([0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 255, 0])) +
                chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def saved_in_runs(binary, work, minutes, runs, undo):
    """Draws the hour in `runs` runs, each saved and the next resumed from that file: the last file."""
    foreign = os.path.join(work, "foreign.png")
    foreign_png(foreign)
    saved = None
    for k in range(runs):
        start = [f"seed {k + 1}", "wait 1s", "key r", "wait 500ms"]
        if k == 1:
            start += [f"drop {foreign}", "wait idle", "wait 500ms"]
        script = os.path.join(work, f"run{k + 1}.txt")
        with open(script, "w") as f:
            f.write(hour_script(minutes // runs, k + 1, undo, start) + "key Ctrl+S\nwait 100ms\n")
        saves = os.path.join(work, f"saves{k + 1}")
        args = [binary, "--headless", "--script", script, "--save-dir", saves]
        if saved:
            args += ["--open", saved]
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
        saved = os.path.join(saves, sorted(os.listdir(saves))[0])
    return saved


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary", nargs="?", default="build/quorlith")
    parser.add_argument("--minutes", type=int, default=60)
    parser.add_argument("--undo", action="store_true", help="take one stroke in ten back with Ctrl+Z")
    parser.add_argument("--saved", action="store_true", help="also from the saved file (its run takes minutes)")
    parser.add_argument("--runs", type=int, default=1, help="draw the hour in this many runs, each resumed")
    parser.add_argument("--keep", help="a directory to leave the script and the GIF in")
    args = parser.parse_args()
    work = args.keep or tempfile.mkdtemp(prefix="quorlith-timelapse-bench-")
    os.makedirs(work, exist_ok=True)
    script = os.path.join(work, "hour.txt")
    out = os.path.join(work, "hour.gif")
    with open(script, "w") as f:
        f.write(hour_script(args.minutes, 1, args.undo))
    if os.path.exists(out):
        os.remove(out)
    undone = ", one stroke in ten undone" if args.undo else ""
    sources = [("script", script)]
    if args.runs > 1:
        sources = [(f"last of {args.runs} runs' files", saved_in_runs(args.binary, work, args.minutes, args.runs, args.undo))]
    elif args.saved:
        saves = os.path.join(work, "saves")
        with open(script, "a") as f:
            f.write("key Ctrl+S\nwait 100ms\n")
        subprocess.run([args.binary, "--headless", "--script", script, "--save-dir", saves], check=True,
                       stdout=subprocess.DEVNULL)
        sources.append(("saved file", os.path.join(saves, sorted(os.listdir(saves))[0])))
    for what, source in sources:
        if os.path.exists(out):
            os.remove(out)
        start = time.monotonic()
        run = subprocess.run([args.binary, "--timelapse", source, out], stderr=subprocess.PIPE, text=True)
        seconds = time.monotonic() - start
        if run.returncode != 0:
            sys.stderr.write(run.stderr)
            sys.exit(f"quorlith --timelapse failed with status {run.returncode}")
        print(f"time-lapse of {args.minutes} minutes of drawing{undone}, from the {what} "
              f"({os.path.getsize(source) / 1e6:.1f} MB): {seconds:.1f} s, {os.path.getsize(out) / 1e6:.2f} MB of GIF")
    if not args.keep:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()

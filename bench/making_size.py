#!/usr/bin/env python3
"""What the making adds to a saved file: each docs script, and an hour of continuous drawing
(bench/timelapse_hour.py's, a 125 Hz mouse that never rests), run headless through the program,
saved with Ctrl+S at the end; prints the size of the file's making chunk and of the whole file.

    bench/making_size.py [build/quorlith] [--minutes 60] [--no-hour]
"""
import argparse
import glob
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timelapse_hour import hour_script  # noqa: E402


def chunks(path):
    with open(path, "rb") as f:
        data = f.read()
    at, sizes = 8, {}
    while at + 12 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        sizes[kind.decode("latin-1")] = sizes.get(kind.decode("latin-1"), 0) + length
        at += 12 + length
    return sizes, len(data)


def saved_making(binary, script_text, work, name):
    script = os.path.join(work, name + ".txt")
    saves = os.path.join(work, name + "-saves")
    os.makedirs(saves, exist_ok=True)
    with open(script, "w") as f:
        f.write(script_text + "wait 100ms\nkey Ctrl+s\nwait 500ms\n")
    run = subprocess.run([binary, "--headless", "--script", script, "--seed", "1", "--save-dir", saves],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if run.returncode != 0:
        sys.exit(f"{name}: quorlith failed with status {run.returncode}: {run.stderr}")
    files = glob.glob(os.path.join(saves, "*.png"))
    if len(files) != 1:
        sys.exit(f"{name}: {len(files)} files saved")
    sizes, total = chunks(files[0])
    return sizes.get("qoMK", 0), total


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary", nargs="?", default="build/quorlith")
    parser.add_argument("--minutes", type=int, default=60)
    parser.add_argument("--no-hour", action="store_true", help="the docs scripts only")
    args = parser.parse_args()
    docs = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs")
    with tempfile.TemporaryDirectory(prefix="quorlith-making-size-") as work:
        for path in sorted(glob.glob(os.path.join(docs, "*_script.txt"))):
            name = os.path.basename(path)[:-len("_script.txt")]
            with open(path) as f:
                making, total = saved_making(args.binary, f.read(), work, name)
            print(f"docs/{os.path.basename(path)}: making {making / 1000:.1f} KB of a {total / 1000:.1f} KB file")
        if not args.no_hour:
            making, total = saved_making(args.binary, hour_script(args.minutes, 1, False), work, "hour")
            print(f"{args.minutes} minutes of continuous drawing: making {making / 1e6:.3f} MB of a "
                  f"{total / 1e6:.3f} MB file")


if __name__ == "__main__":
    main()

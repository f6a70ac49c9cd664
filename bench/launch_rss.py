#!/usr/bin/env python3
"""Launch time and resident memory of the whole process, as a player starts it.

Runs the executable in an offscreen window with no sound device (SDL_VIDEODRIVER=offscreen,
SDL_AUDIODRIVER=dummy), on two cores (taskset -c 0,1, LP_NUM_THREADS=2), with `--quit-after 0`,
so the run is the start-up to the first frame and the exit. Each case runs --runs times with a
fresh data folder; the wall time and the peak resident set (GNU time's %e and %M) are printed
as the median over the runs, with the smallest and largest.

    bench/launch_rss.py --exe build/release/keglaro --runs 5

Cases: the start-up scene at 540 x 960 and 1080 x 1920, and the game scene (--scene 1) at both.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

CASES = [("540x960", []), ("1080x1920", []), ("540x960", ["--scene", "1"]), ("1080x1920", ["--scene", "1"])]


def run_once(exe, size, extra):
    data = tempfile.mkdtemp(prefix="keglaro-launch-")
    try:
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", LP_NUM_THREADS="2")
        cmd = ["taskset", "-c", "0,1", "/usr/bin/time", "-f", "TIME %e %M", exe, "--size", size, "--quit-after", "0",
               "--data-dir", data] + extra
        out = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=120)
        for line in out.stderr.splitlines():
            if line.startswith("TIME "):
                _, seconds, kib = line.split()
                return float(seconds), int(kib) / 1024.0
        raise RuntimeError("no timing from: " + " ".join(cmd) + "\n" + out.stderr)
    finally:
        shutil.rmtree(data, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", default="build/release/keglaro")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    if not shutil.which("taskset") or not os.path.exists("/usr/bin/time"):
        sys.exit("needs taskset and GNU time (/usr/bin/time)")
    print(f"{'case':<22} {'launch s (median, min-max)':<30} {'RSS MiB (median, min-max)'}")
    for size, extra in CASES:
        results = [run_once(args.exe, size, extra) for _ in range(args.runs)]
        secs = [r[0] for r in results]
        rss = [r[1] for r in results]
        name = size + (" scene 1" if extra else " scene 0")
        print(f"{name:<22} {statistics.median(secs):.2f} ({min(secs):.2f}-{max(secs):.2f}){'':<14} "
              f"{statistics.median(rss):.0f} ({min(rss):.0f}-{max(rss):.0f})")


if __name__ == "__main__":
    main()

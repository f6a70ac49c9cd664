#!/usr/bin/env python3
"""Launch time and resident memory of the whole process, as a player starts it.

Runs the executable in an offscreen window with no sound device (SDL_VIDEODRIVER=offscreen,
SDL_AUDIODRIVER=dummy), on two cores (taskset, LP_NUM_THREADS=2), with `--quit-after 0`, so the
run is the start-up to the first frame and the exit. The cores are --cores, or the two this script
itself is confined to (`taskset -c 4,5 bench/launch_rss.py ...`), or 0,1. Each case runs --runs times with a
fresh data folder; the wall time and the peak resident set (GNU time's %e and %M) are printed
as the median over the runs, with the smallest and largest.

    bench/launch_rss.py --exe build/release/keglaro --runs 5

Cases: the start-up scene at 540 x 960 and 1080 x 1920, and the game scene (--scene 1) at both;
then "handover": the start-up scene at 540 x 960 run on until it has handed over to the game scene,
a match is started and one ball is thrown (its time is the whole run; its memory the peak of it).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

CASES = [("540x960", []), ("1080x1920", []), ("540x960", ["--scene", "1"]), ("1080x1920", ["--scene", "1"])]

# The hand-over run: the game scene takes over at about 5 s; a one-player match, the help
# screen tapped away and a straight ball thrown at 9 s, which has reached the pins by 12 s.
HANDOVER_SCRIPT = """8.0 call setGameMode 0
8.1 call setPlayerCount 1
8.2 call startGame
9.5 tap Canvas/Help
11.0 swipe 270 150 270 560 0.15
"""
HANDOVER_SECONDS = 14


def default_cores():
    try:
        mine = sorted(os.sched_getaffinity(0))
    except AttributeError:
        return "0,1"
    if len(mine) < (os.cpu_count() or 0):
        return ",".join(str(c) for c in mine[:2])
    return "0,1"


def run_once(exe, cores, size, extra, quit_after=0, script=None):
    data = tempfile.mkdtemp(prefix="keglaro-launch-")
    try:
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", LP_NUM_THREADS="2")
        if script:
            with open(os.path.join(data, "script.txt"), "w") as f:
                f.write(script)
            extra = extra + ["--script", os.path.join(data, "script.txt")]
        cmd = ["taskset", "-c", cores, "/usr/bin/time", "-f", "TIME %e %M", exe, "--size", size, "--quit-after",
               str(quit_after), "--data-dir", data] + extra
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
    parser.add_argument("--cores", default=default_cores(), help="the two cores to run on (taskset -c)")
    parser.add_argument("--no-handover", action="store_true", help="skip the long hand-over run")
    args = parser.parse_args()
    if not shutil.which("taskset") or not os.path.exists("/usr/bin/time"):
        sys.exit("needs taskset and GNU time (/usr/bin/time)")
    print(f"{'case':<22} {'launch s (median, min-max)':<30} {'RSS MiB (median, min-max)'}")
    cases = [(size + (" scene 1" if extra else " scene 0"), size, extra, 0, None) for size, extra in CASES]
    if not args.no_handover:
        cases.append(("540x960 handover", "540x960", [], HANDOVER_SECONDS, HANDOVER_SCRIPT))
    for name, size, extra, quit_after, script in cases:
        results = [run_once(args.exe, args.cores, size, extra, quit_after, script) for _ in range(args.runs)]
        secs = [r[0] for r in results]
        rss = [r[1] for r in results]
        print(f"{name:<22} {statistics.median(secs):.2f} ({min(secs):.2f}-{max(secs):.2f}){'':<14} "
              f"{statistics.median(rss):.0f} ({min(rss):.0f}-{max(rss):.0f})")


if __name__ == "__main__":
    main()

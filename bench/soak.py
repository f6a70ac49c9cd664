#!/usr/bin/env python3
"""Soak: many headless matches with random input, looking for hangs, crashes and lost saves.

Each match is one run of the executable with a script of random input: a mode and a player
count, the start, then taps on every button of the game scene, the back key, pause and resume,
swipes at random moments, and now and then quitting to the menu or restarting in the middle.
Each worker keeps one data folder for all its matches, so the store is soaked too: after every
match the store must pass SQLite's integrity check, hold exactly one start-up per match run on
it, and hold the throw counter the game itself reported when it quit.

    bench/soak.py --exe build/release/keglaro --matches 1000 --jobs 3

Prints a line per hundred matches, every finding, and a summary; the exit code is 1 when any
match hung, crashed or lost a stored value.
"""
import argparse
import concurrent.futures
import json
import os
import random
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRESS = {"done": 0, "lock": threading.Lock(), "started": time.time()}


def progress():
    with PROGRESS["lock"]:
        PROGRESS["done"] += 1
        if PROGRESS["done"] % 100 == 0:
            print("  %d matches played (%.0f s)" % (PROGRESS["done"], time.time() - PROGRESS["started"]), flush=True)


def buttons():
    """Paths of every button of the game scene, read from the scene itself."""
    with open(os.path.join(ROOT, "scenes", "1.json")) as f:
        text = "\n".join(line for line in f if not line.lstrip().startswith("//"))
    found = []

    def walk(obj, prefix):
        path = prefix + obj["name"]
        if any(c.get("type") == "Button" for c in obj.get("components", [])):
            found.append(path)
        for child in obj.get("children", []):
            walk(child, path + "/")

    for obj in json.loads(text)["objects"]:
        walk(obj, "")
    return found


def script_for(rng, seconds, paths, width, height):
    """A random match: setup at the start, then random events until `seconds`."""
    lines = [
        "0.5 call setGameMode %d" % rng.choice([0, 0, 1]),
        "0.6 call setPlayerCount %d" % rng.choice([1, 1, 2, 3, 4]),
        "0.7 call startGame",
        "2.0 tap Canvas/Help",
    ]
    t = 2.5
    while t < seconds - 1.0:
        t += rng.uniform(0.05, 2.5)
        roll = rng.random()
        if roll < 0.40:
            x0 = rng.uniform(0.3, 0.7) * width
            lines.append("%.3f swipe %.0f %.0f %.0f %.0f %.2f" % (
                t, x0, rng.uniform(0.05, 0.3) * height, x0 + rng.uniform(-0.2, 0.2) * width,
                rng.uniform(0.4, 1.0) * height, rng.uniform(0.05, 0.6)))
        elif roll < 0.70:
            lines.append("%.3f tap %s" % (t, rng.choice(paths)))
        elif roll < 0.78:
            lines.append("%.3f key escape" % t)
        elif roll < 0.84:
            lines.append("%.3f call pauseGameFunction" % t)
        elif roll < 0.90:
            lines.append("%.3f call resumeGameFunction" % t)
        elif roll < 0.93:
            lines.append("%.3f call quitToMainMenu" % t)
        elif roll < 0.96:
            lines.append("%.3f call startGame" % t)
        else:
            lines.append("%.3f down %.0f %.0f" % (t, rng.uniform(0, width), rng.uniform(0, height)))
            lines.append("%.3f up %.0f %.0f" % (t + rng.uniform(0.02, 0.4), rng.uniform(0, width), rng.uniform(0, height)))
    return "\n".join(lines) + "\n"


def store_state(data_dir):
    """(integrity, startupCounter, totalThrowsVal) of a worker's store, read without writing."""
    path = os.path.join(data_dir, "prefs.db")
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        integrity = db.execute("PRAGMA integrity_check").fetchone()[0]
        values = dict(db.execute("SELECT key, value FROM prefs WHERE key IN ('startupCounter', 'totalThrowsVal')"))
    finally:
        db.close()
    return integrity, values.get("startupCounter"), values.get("totalThrowsVal")


def worker(args, index, count, work):
    """Plays `count` matches on one data folder; returns a list of findings and a tally."""
    rng = random.Random(args.seed * 1000003 + index)
    data_dir = os.path.join(work, "data%d" % index)
    paths = buttons()
    findings, tally = [], {"matches": 0, "hangs": 0, "crashes": 0, "lost": 0, "throws": 0}
    for m in range(count):
        seconds = rng.uniform(args.seconds * 0.5, args.seconds)
        script = os.path.join(work, "w%d.txt" % index)
        state = os.path.join(work, "w%d.json" % index)
        with open(script, "w") as f:
            f.write(script_for(rng, seconds, paths, 1080, 1920))
        if os.path.exists(state):
            os.remove(state)
        cmd = [args.exe, "--headless", "--scene", "1", "--size", "1080x1920", "--seed", str(rng.randrange(1 << 30)),
               "--data-dir", data_dir, "--script", script, "--quit-after", "%.2f" % seconds, "--state-out", state]
        tally["matches"] += 1
        progress()
        try:
            done = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=args.timeout)
        except subprocess.TimeoutExpired:
            tally["hangs"] += 1
            keep = os.path.join(work, "hang-w%d-m%d.txt" % (index, m))
            shutil.copy(script, keep)
            findings.append("hang: match %d of worker %d did not end in %ds (script kept in %s)"
                            % (m, index, args.timeout, keep))
            continue
        if done.returncode != 0:
            tally["crashes"] += 1
            keep = os.path.join(work, "crash-w%d-m%d.txt" % (index, m))
            shutil.copy(script, keep)
            tail = done.stderr.decode(errors="replace").strip().splitlines()[-3:]
            findings.append("crash: match %d of worker %d exited %d (script kept in %s): %s"
                            % (m, index, done.returncode, keep, " | ".join(tail)))
            continue
        integrity, startups, throws = store_state(data_dir)
        throws = throws or 0  # absent until the first throw
        with open(state) as f:
            shared = json.load(f)["game"]["shared"]
        tally["throws"] = throws
        if integrity != "ok" or startups != m + 1 or throws != shared.get("totalThrowsVal"):
            tally["lost"] += 1
            findings.append("store: after match %d of worker %d integrity %s, startupCounter %s (expected %d), "
                            "totalThrowsVal %s (the game had %s)" % (m, index, integrity, startups, m + 1, throws,
                                                                     shared.get("totalThrowsVal")))
    return findings, tally


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", default=os.path.join(ROOT, "build", "release", "keglaro"))
    parser.add_argument("--matches", type=int, default=1000)
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=120.0, help="longest match, in game seconds")
    parser.add_argument("--timeout", type=int, default=120, help="real seconds before a match counts as hung")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="keglaro-soak-")
    started = time.time()
    shares = [args.matches // args.jobs + (1 if i < args.matches % args.jobs else 0) for i in range(args.jobs)]
    findings, total = [], {"matches": 0, "hangs": 0, "crashes": 0, "lost": 0, "throws": 0}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(worker, args, i, n, work) for i, n in enumerate(shares) if n > 0]
        for future in concurrent.futures.as_completed(futures):
            found, tally = future.result()
            findings += found
            for k in total:
                total[k] += tally[k]
    for line in findings:
        print(line)
    print("soak: %d matches in %.0f s (%d workers): %d hangs, %d crashes, %d stores with a lost value; "
          "%d throws stored in all" % (total["matches"], time.time() - started, args.jobs, total["hangs"],
                                       total["crashes"], total["lost"], total["throws"]))
    bad = total["hangs"] or total["crashes"] or total["lost"]
    if bad or args.keep:
        print("work folder kept: %s" % work)
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())

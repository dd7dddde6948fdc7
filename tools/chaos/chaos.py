#!/usr/bin/env python3
"""Runs the chaos program (build/tools/chaos.exe, tools/chaos/chaos.cpp) under
Wine over many seeds, a few programs at a time, and shrinks the first failure
of each failing seed to a short list of steps that fails the same way. Prints
the command that replays it (with -v, every step of it is printed).

  chaos.py BUILD [--seeds N] [--first S] [--steps M] [--jobs J] [--no-shrink]
  chaos.py BUILD --seed S --steps M | --replay LIST [-v]     one seed, as given

A failure is the same when its kind (check, crash, shutdown) and its message,
with numbers taken out, are the same: a shrunk list may fail at another pixel
or address, not for another reason.
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import time

FAIL = re.compile(r"CHAOS-FAIL seed=(\d+) step=(-?\d+) kind=(\w+) what=(.*)")


def run(exe, args, timeout=600):
    """Runs the program; returns (status, failure or None, output)."""
    try:
        p = subprocess.run(["wine", exe] + args, capture_output=True, text=True, errors="replace", timeout=timeout)
        out, status = p.stdout, p.returncode
    except subprocess.TimeoutExpired as e:
        out = e.stdout.decode(errors="replace") if isinstance(e.stdout, bytes) else (e.stdout or "")
        return "hang", ("hang", -1, "no end within %d s" % timeout), out
    m = FAIL.search(out)
    if m:
        return status, (m.group(3), int(m.group(2)), m.group(4).strip()), out
    if status != 0:
        return status, ("crash", -1, "exit status %d without a report" % status), out
    return 0, None, out


def signature(failure):
    kind, _, what = failure
    what = re.sub(r"\(in .*\)$", "", what)  # the step's own description
    return kind, re.sub(r"-?(0x)?[0-9a-fA-F]*\d[0-9a-fA-F]*", "#", what).strip()


def listing(steps):
    """3,4,5,9 -> 3-5,9"""
    parts, k = [], 0
    while k < len(steps):
        j = k
        while j + 1 < len(steps) and steps[j + 1] == steps[j] + 1:
            j += 1
        parts.append(str(steps[k]) if j == k else "%d-%d" % (steps[k], steps[j]))
        k = j + 1
    return ",".join(parts)


def shrink(exe, seed, failure, log):
    """Delta debugging over the steps up to the failing one: the shortest list
    found that still fails with the same signature."""
    want = signature(failure)
    steps = list(range(failure[1] + 1)) if failure[1] >= 0 else None
    if steps is None:
        return None
    tries = 0

    def fails(candidate):
        """The candidate up to the step where it failed the same way, or None."""
        nonlocal tries
        tries += 1
        _, f, _ = run(exe, ["--seed", str(seed), "--replay", listing(candidate)], timeout=120)
        if f is None or signature(f) != want:
            return None
        return [s for s in candidate if s <= f[1]] or candidate

    # The failing step is kept; everything before it is a candidate to drop,
    # in halves, then quarters, and so on down to single steps.
    chunk = max(1, (len(steps) - 1) // 2)
    while chunk >= 1:
        k = 0
        while k < len(steps) - 1:
            candidate = steps[:k] + steps[k + chunk:] if k + chunk < len(steps) else None
            kept = candidate and fails(candidate)
            if kept:
                steps = kept
            else:
                k += chunk
        log("chaos: seed %d: shrinking, %d steps left after %d tries" % (seed, len(steps), tries))
        chunk //= 2
    return steps


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--seeds", type=int, default=10)
    ap.add_argument("--first", type=int, default=1)
    ap.add_argument("--seed", type=int)
    ap.add_argument("--steps", type=int, default=5000)
    ap.add_argument("--replay")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--no-shrink", action="store_true")
    ap.add_argument("-v", action="store_true")
    a = ap.parse_args()
    exe = os.path.join(a.build, "tools", "chaos.exe")
    os.environ.setdefault("WINEDEBUG", "-all")

    if a.seed is not None:  # one seed, as given: a replay
        args = ["--seed", str(a.seed)] + (["--replay", a.replay] if a.replay else ["--steps", str(a.steps)])
        status, failure, out = run(exe, args + (["-v"] if a.v else []))
        sys.stdout.write(out)
        return 0 if failure is None else 1

    start = time.time()
    seeds = list(range(a.first, a.first + a.seeds))
    failures = {}
    steps_run = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        jobs = {pool.submit(run, exe, ["--seed", str(s), "--steps", str(a.steps)]): s for s in seeds}
        for job in concurrent.futures.as_completed(jobs):
            seed = jobs[job]
            _, failure, _ = job.result()
            if failure is None:
                steps_run += a.steps
                continue
            steps_run += max(failure[1], 0) + 1
            failures[seed] = failure
            print("chaos: seed %d fails at step %d: %s: %s" % (seed, failure[1], failure[0], failure[2]), flush=True)
    print("chaos: %d seeds, %d steps run in %.0f s, %d failing seed(s)"
          % (len(seeds), steps_run, time.time() - start, len(failures)))
    shrunk = {}
    for seed in sorted(failures):
        sig = signature(failures[seed])
        if a.no_shrink or sig in shrunk:  # one shrink for each way of failing
            continue
        steps = shrink(exe, seed, failures[seed], lambda m: print(m, file=sys.stderr, flush=True))
        shrunk[sig] = (seed, steps)
    for sig, (seed, steps) in shrunk.items():
        print("chaos: %s: %s" % sig)
        if steps:
            print("  replay (%d steps): scripts/chaos --seed %d --replay %s -v" % (len(steps), seed, listing(steps)))
    for seed in sorted(failures):
        print("  seed %d as run: scripts/chaos --seed %d --steps %d -v" % (seed, seed, failures[seed][1] + 1))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

"""Planted faults: one at a time in a scratch copy of the sources, each mutant's
DLLs rebuilt in a build of its own, and the tests that can catch it run
against them in parallel; each mutant is reported as caught, survived, timed
out or equivalent (tools/mutate/equivalent.txt), with the diff of every
survivor, and the score closes the report. A test's failure counts a mutant
caught only when it fails again, and passes against the DLLs built without
the fault in the same Wine prefix.

Layout under build/mutate/: slot-N/src (a copy of the worktree, where a
mutant is written and taken out again), slot-N/obj (its build: only the two
DLLs are built there) and slot-N/wine (a Wine prefix with a wineserver of
its own), one slot per job; clean/, the DLLs built without a fault;
report.txt, the last run's report. The checkout
is only read.
"""

import argparse
import fnmatch
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "playground"))
import mutants as found  # noqa: E402
from session import copy_prefix  # noqa: E402

EQUIVALENTS = "tools/mutate/equivalent.txt"
# Tests that never load the plugin or that the stand-in host cannot point at
# another build: left out of every mutant's run.
LEFT_OUT_PREFIXES = ("wine.", "release_zip_version_resource")
TRAP = "trap."  # the trap build's tests: run against the mutant's own trap build


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


class Stopped(Exception):
    pass


class Prefix:
    """Who may use one Wine prefix now. Suites named ...Alone change what
    every process of the prefix shares (the system colours, say): they run
    with no other test of that prefix beside them."""

    def __init__(self):
        self.shared = threading.Condition()
        self.readers = 0
        self.writer = False
        self.waiting = 0  # suites that wait to run alone: no other test starts meanwhile

    def enter(self, alone):
        with self.shared:
            if alone:
                self.waiting += 1
                while self.writer or self.readers:
                    self.shared.wait()
                self.waiting -= 1
                self.writer = True
            else:
                while self.writer or self.waiting:
                    self.shared.wait()
                self.readers += 1

    def leave(self, alone):
        with self.shared:
            if alone:
                self.writer = False
            else:
                self.readers -= 1
            self.shared.notify_all()


class Runner:
    """Every process the run starts, in its own process group, so that Ctrl+C
    ends them all; at most `jobs` of them at a time."""

    def __init__(self, jobs):
        self.slots = threading.Semaphore(jobs)
        self.lock = threading.Lock()
        self.live = set()
        self.stopping = False

    def run(self, cmd, env=None, cwd=None, timeout=None, alone=False, cancelled=None, prefix=None):
        """Runs cmd; returns (status, output, seconds), status None on a timeout."""
        # The prefix is taken before a job, so that a suite waiting to run
        # alone holds no job while the prefix's other tests end.
        if prefix:
            prefix.enter(alone)
        try:
            with self.slots:
                return self._run(cmd, env, cwd, timeout, cancelled)
        finally:
            if prefix:
                prefix.leave(alone)

    def _run(self, cmd, env, cwd, timeout, cancelled):
        if self.stopping or (cancelled and cancelled.is_set()):
            raise Stopped()
        t0 = time.monotonic()
        p = subprocess.Popen(cmd, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             start_new_session=True)
        with self.lock:
            self.live.add(p)
        out = []
        reader = threading.Thread(target=lambda: out.append(p.stdout.read()), daemon=True)
        reader.start()
        status = None
        try:
            while True:
                try:
                    status = p.wait(timeout=0.2)
                    break
                except subprocess.TimeoutExpired:
                    pass
                if self.stopping or (cancelled and cancelled.is_set()):
                    self.kill(p)
                    raise Stopped()
                if timeout and time.monotonic() - t0 > timeout:
                    self.kill(p)
                    status = None
                    break
        finally:
            reader.join(timeout=5)
            with self.lock:
                self.live.discard(p)
        return status, (out[0] if out else b"").decode(errors="replace"), time.monotonic() - t0

    @staticmethod
    def kill(p):
        try:
            os.killpg(p.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        p.wait()

    def stop(self):
        self.stopping = True
        with self.lock:
            for p in list(self.live):
                self.kill(p)


class Slot:
    """A scratch copy of the sources, a build of its two DLLs, and a Wine
    prefix of its own. One wineserver serves every process of its prefix, one
    request at a time: shared by all the slots' tests, it alone would set the
    pace of the run."""

    def __init__(self, root, base, n, runner, originals):
        # originals: the product files as the mutants were found in them. A
        # mutant is planted in them and they are put back, whatever the
        # checkout holds by then, so that editing it during a run changes nothing.
        self.root, self.runner, self.originals = root, runner, originals
        self.dir = os.path.join(base, f"slot-{n}")
        self.src = os.path.join(self.dir, "src")
        self.obj = os.path.join(self.dir, "obj")
        self.wine = os.path.join(self.dir, "wine")
        self.folder = windows_path(self.obj)
        self.users = Prefix()

    def prepare(self, toolchain_args):
        os.makedirs(self.src, exist_ok=True)
        # The worktree as it is now, uncommitted changes too; the build trees are
        # not copied. Files are compared by content and a copied one gets the
        # time of the copy, so that a file an earlier run left planted, once
        # put back, is built again.
        subprocess.run(["rsync", "-rlpD", "--checksum", "--delete", "--exclude=/build", "--exclude=/.git",
                        self.root + "/", self.src + "/"], check=True)
        for path in self.originals:
            self.restore(path)
        subprocess.run(["cmake", "-S", self.src, "-B", self.obj, "-G", "Unix Makefiles",
                        "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(self.src, "cmake/i686-w64-mingw32.cmake"),
                        "-DCMAKE_CXX_COMPILER_LAUNCHER=" + os.path.join(self.root, "tools/mutate/compile.sh")]
                       + toolchain_args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def start_wine(self, build):
        copy_prefix(os.path.join(build, "wine"), self.wine)
        env = dict(os.environ, WINEPREFIX=self.wine)
        subprocess.run(["wineserver", "-p"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wine", "wineboot"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def keep_clean(self, there):
        """Copies the DLLs built without a fault, both builds, to `there`."""
        for sub in ("", "trap"):
            os.makedirs(os.path.join(there, sub), exist_ok=True)
            for name in ("bevelkit.dll", "bevelkit-probe.dll"):
                shutil.copy2(os.path.join(self.obj, sub, name), os.path.join(there, sub, name))

    def restart_wine(self, build):
        self.stop_wine()
        shutil.rmtree(self.wine, ignore_errors=True)
        self.start_wine(build)

    def stop_wine(self):
        if os.path.isdir(self.wine):
            subprocess.run(["wineserver", "-k"], env=dict(os.environ, WINEPREFIX=self.wine),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def build(self, jobs=1, trap=False):
        targets = ["bevelkit_trap", "bevelkit_probe_trap"] if trap else ["bevelkit", "bevelkit_probe"]
        return self.runner.run(["cmake", "--build", self.obj, "-j", str(jobs), "--target"] + targets
                               + ["--", "--no-print-directory"])

    def plant(self, m):
        with open(os.path.join(self.src, m.path), "wb") as f:
            f.write(m.apply(self.originals[m.path]))

    def restore(self, path):
        # Written anew, so that a later build sees the file as changed again.
        with open(os.path.join(self.src, path), "wb") as f:
            f.write(self.originals[path])


def test_units(build, e2e):
    """The CTest tests that run against the plugin, as commands with their environment."""
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, capture_output=True, text=True,
                             check=True).stdout
    units = []
    for t in json.loads(listing)["tests"]:
        name = t["name"]
        props = {p["name"]: p["value"] for p in t.get("properties", [])}
        labels = props.get("LABELS", [])
        if name.startswith(LEFT_OUT_PREFIXES) or "native" in labels:
            continue
        if name.startswith("e2e.") and not e2e:
            continue
        env = dict(e.split("=", 1) for e in props.get("ENVIRONMENT", []))
        units.append({"name": name, "command": t["command"], "env": env, "cwd": props.get("WORKING_DIRECTORY"),
                      # An end-to-end case has its own X server and prefix (as under CTest,
                      # which runs them side by side): only RUN_SERIAL suites run alone.
                      "alone": bool(props.get("RUN_SERIAL")),
                      "pass": props.get("PASS_REGULAR_EXPRESSION", []), "fail": props.get("FAIL_REGULAR_EXPRESSION", []),
                      "will_fail": bool(props.get("WILL_FAIL"))})
    return units


def verdict_of(u, status, out):
    """The test's status as CTest judges it: 0 passed, None timed out, else failed."""
    if status is None:
        return None
    out = out.replace("\r", "")
    if u["pass"]:
        status = 0 if any(re.search(r, out) for r in u["pass"]) else 1
    if u["fail"] and any(re.search(r, out) for r in u["fail"]):
        status = 1
    if u["will_fail"]:
        status = 0 if status else 1
    return status


def unit_order(units, path, catchers):
    """The tests that caught the most of the file's mutants so far first, then
    those of the file's own folder, then those that caught the most mutants
    of any file, the quickest first: a mutant's run ends at its first failing
    test."""
    folder = path.split("/")[-2] if "/" in path else ""
    own = {"bevel": "bevel.", "small": "small.", "panels": "panels.", "text": "text.", "theme": "theme.",
           "plugin": "plugin.", "gdi": "small.", "platform": "theme."}.get(folder, "")
    caught = catchers.get(path, {})
    overall = {}
    for tests in catchers.values():
        for name, n in tests.items():
            overall[name] = overall.get(name, 0) + n
    return sorted(units, key=lambda u: (-caught.get(u["name"], 0), not (own and u["name"].startswith(own)),
                                        -overall.get(u["name"], 0), u.get("seconds", 0)))


def read_equivalents(root):
    listed = {}
    path = os.path.join(root, EQUIVALENTS)
    if not os.path.exists(path):
        return listed
    for n, line in enumerate(open(path), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        ident, _, reason = line.partition(" ")
        if not reason.strip():
            raise SystemExit(f"mutate: {EQUIVALENTS}:{n}: {ident} has no reason")
        listed[ident] = reason.strip()
    return listed


def diff_of(originals, m):
    original = originals[m.path]
    a = original.decode(errors="replace").splitlines(keepends=True)
    b = m.apply(original).decode(errors="replace").splitlines(keepends=True)
    import difflib
    return "".join(difflib.unified_diff(a, b, "a/" + m.path, "b/" + m.path, n=1))


def main():
    ap = argparse.ArgumentParser(prog="scripts/mutate", description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("build", help=argparse.SUPPRESS)
    ap.add_argument("--seed", type=int, default=1, help="the order the mutants are drawn in (1 unless told)")
    ap.add_argument("--budget", type=int, default=0, help="run at most N mutants, drawn by the seed (all unless told)")
    ap.add_argument("--files", nargs="+", default=[], metavar="GLOB",
                    help="only the product files that match, such as 'controls/small/*'")
    ap.add_argument("--ops", nargs="+", default=[], choices=sorted(found.OPERATORS), metavar="OP",
                    help="only these operators: " + ", ".join(sorted(found.OPERATORS)))
    ap.add_argument("--jobs", type=int, default=7, help="processes at a time: builds and tests (7 unless told)")
    ap.add_argument("--e2e", action="store_true", help="also run the end-to-end cases against each mutant")
    ap.add_argument("--ids", nargs="+", default=[], metavar="ID",
                    help="only the mutants of these names (as the report and --list write them)")
    ap.add_argument("--list", action="store_true", help="list the mutants and stop")
    a = ap.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    build = os.path.abspath(a.build)
    base = os.path.join(build, "mutate")
    clean_dlls = os.path.join(base, "clean")  # both builds' DLLs without a fault, for every slot
    t0 = time.monotonic()

    originals = {}
    everything = found.find_mutants(root, sources=originals)
    chosen = [m for m in everything if (not a.files or any(fnmatch.fnmatch(m.path, g) for g in a.files))
              and (not a.ops or m.op in a.ops) and (not a.ids or m.ident in a.ids)]
    equivalents = read_equivalents(root)
    known = {m.ident for m in everything}
    stale = [i for i in equivalents if i not in known]
    random.Random(a.seed).shuffle(chosen)
    if a.budget:
        chosen = chosen[: a.budget]
    if a.list:
        for m in sorted(chosen, key=lambda m: (m.path, m.start)):
            print(f"{m.ident}  line {m.line}: {m.original!r} -> {m.replacement!r}")
        print(f"{len(chosen)} of {len(everything)} mutants")
        return 0

    # Ctrl+C and a plain kill both end the run the same way: every process it
    # started is ended, every scratch file put back, and the report written.
    # (A program started in the background of a script has SIGINT ignored.)
    def interrupt(signum, frame):
        raise KeyboardInterrupt()

    signal.signal(signal.SIGINT, interrupt)
    signal.signal(signal.SIGTERM, interrupt)
    runner = Runner(max(1, a.jobs))
    slots = [Slot(root, base, n, runner, originals) for n in range(max(1, min(a.jobs, len(chosen) or 1)))]
    toolchain_args = ["-DBENCHMARK_SOURCE_DIR=" + os.path.join(build, "third_party/benchmark")]
    units = test_units(build, a.e2e)
    plain = [u for u in units if not u["name"].startswith(TRAP)]
    trapped = [u for u in units if u["name"].startswith(TRAP)]
    results = {}
    flaky = {}  # test -> mutants it failed for once but passed for on a second run
    unsound = {}  # test -> mutants for which it failed without the fault too
    interrupted = False

    catchers = {}  # file -> test -> mutants of the file it caught

    def unit_env(u, slot, clean=False):
        env = dict(os.environ)
        env.update(u["env"])
        env["WINEPREFIX"] = slot.wine
        folder = windows_path(clean_dlls) if clean else slot.folder
        env["BEVELKIT_PLUGIN_FOLDER"] = folder + ("\\trap" if u["name"].startswith(TRAP) else "")
        return env

    def run_units(slot, order, cancelled, timeouts, width, clean=False):
        """The first failing test's name, 'timeout:NAME', or None when all pass.
        At most width tests run at a time, taken in order: a mutant's run ends
        at its first failing test, so those its order puts first must not wait
        behind the rest of its tests or behind the other slots' tests."""
        verdict = [None]
        lock = threading.Lock()
        pending = list(order)

        def one(u):
            try:
                status, out, seconds = runner.run(u["command"], unit_env(u, slot, clean), u["cwd"], timeouts.get(u["name"]),
                                                  u["alone"], cancelled, slot.users)
            except Stopped:
                return
            status = verdict_of(u, status, out)
            with lock:
                if verdict[0] is None and status != 0:
                    verdict[0] = u["name"] if status is not None else "timeout:" + u["name"]
                    verdict.append(out)
                    cancelled.set()
                u["seconds"] = max(u.get("seconds", 0), seconds)

        def taker():
            while not cancelled.is_set():
                with lock:
                    if not pending:
                        return
                    u = pending.pop(0)
                one(u)

        threads = [threading.Thread(target=taker) for _ in range(min(width, len(order)))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        return verdict

    try:
        print(f"mutate: {len(chosen)} mutants of {len(everything)} (seed {a.seed}), {len(units)} tests each "
              f"at most, {a.jobs} jobs; preparing {len(slots)} scratch builds under build/mutate", flush=True)
        for s in slots:
            s.prepare(toolchain_args)
        starters = [threading.Thread(target=s.start_wine, args=(build,)) for s in slots]
        for t in starters:
            t.start()
        for t in starters:
            t.join()
        # The first builds share the jobs.
        builders = [threading.Thread(target=lambda s=s: s.build(max(1, a.jobs // len(slots)))) for s in slots]
        for b in builders:
            b.start()
        for b in builders:
            b.join()
        # Without a fault every test must pass against the scratch build; the
        # time each takes sets its timeout.
        tb = time.monotonic()
        status, out, _ = slots[0].build(a.jobs)
        if status != 0:
            raise SystemExit("mutate: the scratch build fails without a fault:\n" + out)
        status, out, _ = slots[0].build(a.jobs, trap=True)
        if status != 0:
            raise SystemExit("mutate: the scratch trap build fails without a fault:\n" + out)
        slots[0].keep_clean(clean_dlls)
        verdict = run_units(slots[0], unit_order(units, "", catchers), threading.Event(), {}, a.jobs)
        if verdict[0] is not None:
            raise SystemExit(f"mutate: {verdict[0]} fails without a fault; fix the tests first:\n{verdict[1][-3000:]}")
        timeouts = {u["name"]: 3 * u.get("seconds", 10) + 15 for u in units}
        print(f"mutate: the tests pass without a fault ({time.monotonic() - tb:.0f} s); planting", flush=True)

        width = max(2, 2 * a.jobs // len(slots))
        todo = [m for m in chosen if m.ident not in equivalents]
        total = len(todo)
        for m in chosen:
            if m.ident in equivalents:
                results[m.ident] = ("equivalent", equivalents[m.ident])
        queue_lock = threading.Lock()
        done = [0]

        by_name = {u["name"]: u for u in units}

        def verdict_once(slot, m):
            v = run_units(slot, unit_order(plain, m.path, catchers), threading.Event(), timeouts, width)
            if v[0] is None and trapped:
                # What the plain build cannot show (a read past a table, say) the
                # trap build may: the mutant's own, against the trap build's tests.
                status, _, _ = slot.build(trap=True)
                if status == 0 and not runner.stopping:
                    v = run_units(slot, trapped, threading.Event(), timeouts, width)
            return v

        def judge(slot, m):
            """The verdict, once the failing test has failed again on its own:
            a test that fails for a reason of its own (the load of the run, say)
            must not count a mutant caught. Such a test is named in the report,
            and the mutant is tried again from the start, once; a verdict that
            still does not hold counts as survived."""
            last = [None]
            for _ in range(2):
                v = verdict_once(slot, m)
                if v[0] is None or runner.stopping:
                    return v
                name = v[0][8:] if v[0].startswith("timeout:") else v[0]
                again = run_units(slot, [by_name[name]], threading.Event(), timeouts, 1)
                if runner.stopping:
                    return v
                if again[0] is None:
                    with queue_lock:
                        flaky.setdefault(name, []).append(m.ident)
                    last = [None]
                    continue
                # It fails again; it must also pass without the fault, in the
                # same prefix. If not, the slot itself is at fault: its Wine is
                # started afresh and the mutant tried again from the start.
                control = run_units(slot, [by_name[name]], threading.Event(), timeouts, 1, clean=True)
                if control[0] is None or runner.stopping:
                    return v
                with queue_lock:
                    unsound.setdefault(name, []).append(m.ident)
                slot.restart_wine(build)
                last = ["unjudged"]
            return last

        def worker(slot):
            while not runner.stopping:
                with queue_lock:
                    if not todo:
                        return
                    m = todo.pop(0)
                took = ""
                try:
                    slot.plant(m)
                    # Its two DLLs build side by side.
                    status, out, build_s = slot.build(2)
                    if runner.stopping:
                        return
                    if status != 0:
                        results[m.ident] = ("not compiled", out[-1500:])
                    else:
                        tt = time.monotonic()
                        v = judge(slot, m)
                        if runner.stopping:
                            return
                        took = f" ({build_s:.0f} s build, {time.monotonic() - tt:.0f} s tests)"
                        if v[0] is None:
                            results[m.ident] = ("survived", "")
                        elif v[0] == "unjudged":
                            results[m.ident] = ("not judged", "")
                        elif v[0].startswith("timeout:"):
                            results[m.ident] = ("timed out", v[0][8:])
                        else:
                            results[m.ident] = ("caught", v[0])
                            with queue_lock:
                                per_file = catchers.setdefault(m.path, {})
                                per_file[v[0]] = per_file.get(v[0], 0) + 1
                except Stopped:
                    return
                finally:
                    slot.restore(m.path)
                with queue_lock:
                    done[0] += 1
                    state, by = results.get(m.ident, ("stopped", ""))
                    by = f" by {by}" if state in ("caught", "timed out") else ""
                    print(f"  [{done[0]}/{total}] {state:9} {m.ident}{by}{took}", flush=True)
            return

        workers = [threading.Thread(target=worker, args=(s,)) for s in slots]
        for w in workers:
            w.start()
        while any(w.is_alive() for w in workers):
            for w in workers:
                w.join(timeout=0.5)
    except KeyboardInterrupt:
        interrupted = True
        print("\nmutate: stopped; ending every process it started", flush=True)
        runner.stop()
    finally:
        runner.stop()
        for s in slots:
            s.stop_wine()
            if os.path.isdir(s.src):
                for rel in {m.path for m in chosen}:
                    if os.path.exists(os.path.join(s.src, rel)):
                        s.restore(rel)

    report = make_report(originals, chosen, results, stale, flaky, unsound, time.monotonic() - t0, a)
    os.makedirs(base, exist_ok=True)
    with open(os.path.join(base, "report.txt"), "w") as f:
        f.write(report)
    print(report)
    if interrupted:
        return 130
    unsettled = [i for i, r in results.items() if r[0] in ("survived", "not judged")]
    return 1 if unsettled or stale else 0


def make_report(originals, chosen, results, stale, flaky, unsound, seconds, a):
    by = {m.ident: m for m in chosen}
    counts = {}
    for state, _ in results.values():
        counts[state] = counts.get(state, 0) + 1
    caught, timed, survived = counts.get("caught", 0), counts.get("timed out", 0), counts.get("survived", 0)
    equivalent, broken = counts.get("equivalent", 0), counts.get("not compiled", 0)
    unjudged = counts.get("not judged", 0)
    judged = caught + timed + survived
    lines = ["", "mutate: survivors, each with its diff:"]
    for ident, (state, _) in sorted(results.items()):
        if state == "survived":
            m = by[ident]
            lines += [f"SURVIVED {ident}  ({found.OPERATORS[m.op]}, line {m.line})", diff_of(originals, m).rstrip(), ""]
    for ident, (state, detail) in sorted(results.items()):
        if state == "not compiled":
            lines += [f"NOT COMPILED {ident} (a fault of the tool):", detail.rstrip(), ""]
    for ident in stale:
        lines.append(f"STALE in {EQUIVALENTS}: {ident} names no mutant of the sources now")
    for name, idents in sorted(flaky.items()):
        lines.append(f"UNSTEADY TEST {name}: failed once and then passed against the same mutant: "
                     + ", ".join(idents))
    for name, idents in sorted(unsound.items()):
        lines.append(f"FAILS WITHOUT A FAULT {name}: failed against the build without the fault too, in the "
                     "same prefix (started afresh afterwards), for: " + ", ".join(idents))
    per_op = {}
    for ident, (state, _) in results.items():
        op = by[ident].op
        per_op.setdefault(op, {}).setdefault(state, 0)
        per_op[op][state] += 1
    lines.append("mutate: by operator (caught / timed out / survived / equivalent):")
    for op in sorted(per_op):
        c = per_op[op]
        lines.append(f"  {op:10} {c.get('caught', 0):4} {c.get('timed out', 0):4} {c.get('survived', 0):4} "
                     f"{c.get('equivalent', 0):4}")
    score = 100.0 * (caught + timed) / judged if judged else 0.0
    lines.append(f"mutate: {len(chosen)} mutants (seed {a.seed}{', budget ' + str(a.budget) if a.budget else ''}): "
                 f"{caught} caught, {timed} timed out, {survived} survived, {equivalent} equivalent"
                 + (f", {broken} not compiled" if broken else "")
                 + (f", {unjudged} not judged" if unjudged else "")
                 + (f", {len(chosen) - len(results)} not run" if len(results) < len(chosen) else ""))
    lines.append(f"mutate: score {score:.1f}% of the mutants that are not equivalent caught "
                 f"(timed out counts as caught); {seconds:.0f} s with {a.jobs} jobs")
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    sys.exit(main())

"""A playground session stopped by Ctrl+C (SIGINT) or SIGTERM, as scripts/playground
runs it (tools/playground/session.py, which the script execs): it must end
within seconds with the signal's exit status, say so, and leave nothing running
that it started (the playground, its prefix's wineserver and Wine's other
processes, an Xvfb). What it started is found by a mark in its environment,
which every process it starts inherits.

    python3 signals.py BUILD
"""
import os
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
SESSION = os.path.join(HERE, "..", "..", "tools", "playground", "session.py")
sys.path.insert(0, os.path.dirname(SESSION))
from session import start_xvfb  # noqa: E402


def marked(mark):
    """The live processes whose environment holds `mark`."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                if mark.encode() not in f.read().split(b"\0"):
                    continue
            with open("/proc/%s/stat" % pid) as f:
                if f.read().rsplit(")", 1)[1].split()[0] != "Z":
                    found.append(pid)
        except OSError:
            pass
    return found


def stopped_by(build, display, signum):
    """Starts a session on `display`, sends it `signum` once its window is up;
    what went wrong, or None."""
    name = signal.Signals(signum).name
    mark = "BEVELKIT_SIGNAL_CASE=%d-%s" % (os.getpid(), name)
    log = os.path.join(build, "e2e", "signal-%s.log" % name)
    env = dict(os.environ, DISPLAY=display)
    env[mark.split("=")[0]] = mark.split("=")[1]
    session = subprocess.Popen([sys.executable, SESSION, build, "--private-prefix", "--log", log], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        line = session.stdout.readline()
        if "running on" not in line:
            session.kill()
            return "%s: the session did not start: %r %s" % (name, line, session.communicate()[1])
        time.sleep(0.5)
        sent = time.monotonic()
        session.send_signal(signum)
        try:
            _, err = session.communicate(timeout=15)
        except subprocess.TimeoutExpired:
            session.kill()
            return "%s: the session did not end within 15 s" % name
        took = time.monotonic() - sent
        print("%s: ended in %.1f s with status %d: %s" % (name, took, session.returncode, err.strip()))
        if session.returncode != 128 + signum:
            return "%s: exit status %d, not %d" % (name, session.returncode, 128 + signum)
        if "stopped by " + name not in err:
            return "%s: no word of the signal on stderr: %r" % (name, err)
        deadline = time.monotonic() + 5
        while marked(mark) and time.monotonic() < deadline:
            time.sleep(0.1)
        left = marked(mark)
        if left:
            return "%s: still running: %s" % (name, ", ".join(
                open("/proc/%s/cmdline" % p).read().replace("\0", " ") for p in left))
        return None
    finally:
        if session.poll() is None:
            session.kill()
            session.wait()


def main(argv):
    build = os.path.abspath(argv[1])
    os.makedirs(os.path.join(build, "e2e"), exist_ok=True)
    xvfb, display = start_xvfb()
    try:
        problems = [p for p in (stopped_by(build, display, s) for s in (signal.SIGINT, signal.SIGTERM)) if p]
    finally:
        xvfb.terminate()
        xvfb.wait()
    for p in problems:
        print("FAILED: " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

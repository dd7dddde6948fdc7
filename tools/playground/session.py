"""A playground session: an X server (the display given, or an Xvfb of its
own on a free display), the playground under Wine's X11 driver in the prefix
build/wine-x11, the log it writes and the layout of its window.

stop() ends everything the session started: the playground and every Wine
process of that prefix (wineserver -k), and its Xvfb. It runs at exit; SIGTERM,
SIGINT and SIGHUP end the process by way of the same clean-up (the signal
raises SystemExit in the main thread, whatever it waits on, and the signals
are held back while stop() runs), with the exit status 128 + the signal's
number. If the process is killed outright, its Xvfb dies with it
(PR_SET_PDEATHSIG), Wine's processes lose their display and end, and the
prefix's wineserver ends once they have.

Sessions that run side by side (the end-to-end cases) each take a prefix of
their own with private_prefix(): a wineserver is per prefix, and one shared by
several displays would mix their windows' focus and foreground, and one
session's wineserver -k would end the others' playgrounds.

A run of the playground counts as failed unless it ends by its window
closing, shuts down clean, exits with status 0 and writes nothing to its
stderr (build/...log.stderr); problems() names what went wrong, with the tail
of that stderr (where Wine's report of a crash and an uncaught exception's
message go). The prefix is booted before the playground starts, and what
Wine's own services write as it boots goes to build/...log.boot.

    python3 session.py BUILD [--screenshot OUT.png] [--form FILE] [--design [--select NAME]]
      without DISPLAY: runs the playground on an Xvfb for a moment, writes the
      screenshot (the last one named) and stops; with DISPLAY: runs it there
      until its window closes. --form opens that form file instead of the
      sample; --design starts in design mode, with the control NAME selected.
      Exits 1, naming the reason, when the playground failed.
"""
import argparse
import atexit
import ctypes
import fcntl
import os
import re
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import screenshot  # noqa: E402

PR_SET_PDEATHSIG = 1
_live = []


def _die_with_parent():
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


_SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)


def _stop_all(*_):
    for s in list(_live):
        s.stop()


def _on_signal(signum, _frame):
    # Only raises: the clean-up runs as the exception unwinds the main thread,
    # never inside the handler, which may have interrupted a wait on the very
    # process it would stop.
    raise SystemExit(128 + signum)


atexit.register(_stop_all)
for _sig in _SIGNALS:
    signal.signal(_sig, _on_signal)

_event = re.compile(r"^(\d+) t=(\d+) (.*)$")


def start_xvfb():
    """An Xvfb on a display it picks itself (-displayfd: no number guessed);
    (its process, the display's name). It dies with this process."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                             "-noreset"], pass_fds=(write,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
    os.close(write)
    number = b""
    deadline = time.monotonic() + 20
    try:
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or xvfb.poll() is not None:
                raise RuntimeError("Xvfb did not start")
            chunk = os.read(read, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not name its display")
            number += chunk
    except BaseException:
        xvfb.kill()
        xvfb.wait()
        raise
    finally:
        os.close(read)
    return xvfb, ":" + number.decode().strip()


def _same_root_device(source, prefix):
    """Gives a slot made before scripts/setup gave its source a readable device
    for drive Z: that device too (a file dialog listing the drives writes to
    stderr without it)."""
    theirs = os.path.join(source, "dosdevices", "z::")
    mine = os.path.join(prefix, "dosdevices", "z::")
    if os.path.islink(theirs) and not os.path.lexists(mine):
        os.symlink(os.readlink(theirs), mine)


def copy_prefix(source, prefix):
    """Makes prefix a copy of the prepared prefix source, once and again when
    source is made anew: the read-only bulk of it (the DLLs of
    drive_c/windows/system32) as hard links, the rest (the registry, which Wine
    rewrites) as copies. Returns prefix."""
    made = "%d\n" % os.stat(os.path.join(source, ".bevelkit-ready")).st_mtime_ns
    stamp = os.path.join(prefix, ".bevelkit-slot")
    try:
        with open(stamp) as f:
            if f.read() == made:
                _same_root_device(source, prefix)
                return prefix
    except FileNotFoundError:
        pass
    env = dict(os.environ, WINEPREFIX=prefix)
    if os.path.isdir(prefix):
        subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["rm", "-rf", prefix], check=True)
    partial = prefix + ".partial"
    subprocess.run(["rm", "-rf", partial], check=True)
    os.makedirs(os.path.join(partial, "drive_c", "windows"))
    bulk = os.path.join("drive_c", "windows", "system32")
    for entry in os.listdir(source):
        if entry != "drive_c":
            subprocess.run(["cp", "-a", os.path.join(source, entry), partial], check=True)
    for entry in os.listdir(os.path.join(source, "drive_c")):
        if entry != "windows":
            subprocess.run(["cp", "-a", os.path.join(source, "drive_c", entry), os.path.join(partial, "drive_c")],
                           check=True)
    for entry in os.listdir(os.path.join(source, "drive_c", "windows")):
        path = os.path.join(source, "drive_c", "windows", entry)
        link = ["-l"] if os.path.join("drive_c", "windows", entry) == bulk else []
        subprocess.run(["cp", "-a"] + link + [path, os.path.join(partial, "drive_c", "windows")], check=True)
    with open(os.path.join(partial, ".bevelkit-slot"), "w") as f:
        f.write(made)
    os.rename(partial, prefix)
    return prefix


def private_prefix(build):
    """A Wine prefix of the X11 driver that this process alone uses until it
    ends: build/e2e-slots/N/wine-x11 for the first N whose lock
    (build/e2e-slots/N.lock) no other process holds, a copy of build/wine-x11
    (copy_prefix)."""
    build = os.path.abspath(build)
    slots = os.path.join(build, "e2e-slots")
    os.makedirs(slots, exist_ok=True)
    number = 0
    while True:
        lock = open(os.path.join(slots, "%d.lock" % number), "w")
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            break
        except BlockingIOError:
            lock.close()
            number += 1
    _held_locks.append(lock)  # held until the process ends
    return copy_prefix(os.path.join(build, "wine-x11"), os.path.join(slots, str(number), "wine-x11"))


_held_locks = []


class Event:
    """One line of the log after the window is ready: its time in milliseconds
    since the playground started, and its text."""

    def __init__(self, t, text):
        self.t, self.text = t, text

    def __repr__(self):
        return "%d %s" % (self.t, self.text)


class Session:
    def __init__(self, build, log_path, display=None, args=(), prefix=None):
        self.build = os.path.abspath(build)
        self.prefix = prefix or os.path.join(self.build, "wine-x11")
        self.log_path = os.path.abspath(log_path)
        self.stderr_path = self.log_path + ".stderr"
        self.display = display
        self.args = list(args)  # the playground's own: --form FILE, --design
        self.xvfb = self.wine = None
        self.status = None  # the playground's exit status once it has ended
        self.places = {}  # name -> (class, left, top, right, bottom) in window coordinates
        self.origin, self.size = (0, 0), (0, 0)
        self.home = self.origin  # where the window opened
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", WINEARCH="win32")

    # --- start and stop ---------------------------------------------------------------

    def start(self, timeout=60):
        """Starts the playground (again, on the same display, once an earlier
        one has ended) and waits for its window."""
        if self not in _live:
            _live.append(self)
        if not self.display:
            self.display = self._start_xvfb()
        self.env["DISPLAY"] = self.display
        if os.path.exists(self.log_path):
            os.remove(self.log_path)
        self._boot()
        exe = os.path.join(self.build, "tools", "playground.exe")
        self.status = None
        command = ["wine", exe, "Z:" + self.log_path.replace("/", "\\")] + self.args
        with open(self.stderr_path, "w") as stderr:
            self.wine = subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         stderr=stderr, start_new_session=True)
        self.wait_for(lambda lines: "ready" in lines, timeout, "the playground's window", raw=True)
        self._read_layout()
        return self

    def _boot(self, timeout=120):
        """Boots the prefix (wineboot) before the playground starts: the
        wineserver, the services, the device drivers and plug and play are
        Wine's own processes, and what they write goes to LOG.boot, so that the
        playground's stderr holds only what the playground writes. (Under load,
        Wine 8's device host has been seen to crash in IoCreateDevice as a
        prefix boots; started by the playground, it wrote that to the
        playground's stderr.) The services stay while the playground runs; the
        wineserver still ends as before once the last Wine process has."""
        with open(self.log_path + ".boot", "w") as log:
            subprocess.run(["wine", "wineboot"], env=self.env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                           timeout=timeout, check=True)

    def _start_xvfb(self):
        self.xvfb, display = start_xvfb()
        return display

    def close(self, timeout=20):
        """Closes the window as a user would (Alt+F4), unless the playground
        has ended already, waits for it to end and returns how it ended:
        ['shutdown clean'], or its problems()."""
        if self.running():
            self.key("alt+F4")
        return self.wait_end(timeout)

    def running(self):
        return self.wine is not None and self.wine.poll() is None

    def wait_end(self, timeout=20):
        """Waits for the playground to end; returns how it ended, as close()."""
        try:
            self.status = self.wine.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return ["the playground did not end within %d s" % timeout]
        return self.problems() or ["shutdown clean"]

    def failure(self):
        """The problems() in one line, or None."""
        return "; ".join(self.problems()) or None

    def problems(self):
        """What went wrong in the run of a playground that has ended: it must
        have ended by its window closing, shut down clean, exited with status 0
        and written nothing to its stderr."""
        if self.wine is not None and self.status is None:
            self.status = self.wine.poll()
        lines = self.lines()
        problems = []
        if self.status is None:
            problems.append("the playground has not ended")
        elif self.status < 0:
            problems.append("the playground was killed by signal %d" % -self.status)
        elif self.status != 0:
            problems.append("the playground exited with status %d" % self.status)
        if not any(e.text == "closing" for e in self.events()):
            problems.append("it ended without its window closing")
        ending = [l for l in lines if l.startswith(("violation", "shutdown"))]
        if ending != ["shutdown clean"]:
            problems.append("it did not shut down clean: %s" % (ending or "no shutdown"))
        tail = self.stderr_tail()
        if tail:
            problems.append("it wrote to its stderr (%s):\n%s" % (self.stderr_path, tail))
        return problems

    def stderr_tail(self, count=20):
        try:
            with open(self.stderr_path, errors="replace") as f:
                return "\n".join(f.read().splitlines()[-count:])
        except FileNotFoundError:
            return ""

    def stop(self):
        # A signal now would cut the clean-up short: it waits until the end.
        held = signal.pthread_sigmask(signal.SIG_BLOCK, _SIGNALS)
        try:
            self._stop()
        finally:
            signal.pthread_sigmask(signal.SIG_SETMASK, held)

    def _stop(self):
        if self.wine:
            subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # The prefix's next session must not find this wineserver still ending.
            try:
                subprocess.run(["wineserver", "-w"], env=self.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=20)
            except subprocess.TimeoutExpired:
                pass
            try:
                self.status = self.wine.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.wine.pid, signal.SIGKILL)
                self.status = self.wine.wait()
            self.wine = None
        if self.xvfb:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()
            self.xvfb = None
        if self in _live:
            _live.remove(self)

    # --- the log ------------------------------------------------------------------------

    def lines(self):
        try:
            with open(self.log_path, errors="replace") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def events(self, since=0):
        """The log's numbered lines from number `since` + 1 on."""
        out = []
        for line in self.lines():
            m = _event.match(line)
            if m and int(m.group(1)) > since:
                out.append(Event(int(m.group(2)), m.group(3)))
        return out

    def mark(self):
        """The number of the last log line so far."""
        numbers = [int(m.group(1)) for m in map(_event.match, self.lines()) if m]
        return max(numbers, default=0)

    def wait_for(self, condition, timeout, what, since=0, raw=False):
        """Polls the log until condition(lines) holds; returns the lines."""
        deadline = time.monotonic() + timeout
        while True:
            lines = self.lines() if raw else self.events(since)
            if condition(lines):
                return lines
            if self.wine and self.wine.poll() is not None:
                raise AssertionError("the playground ended while waiting for %s: %s" % (what, self.failure()))
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for %s; log: %s" % (what, lines[-12:]))
            time.sleep(0.02)

    def _read_layout(self):
        for line in self.lines():
            parts = line.split()
            if parts[:1] == ["origin"]:
                self.origin = self.home = (int(parts[1]), int(parts[2]))
            elif parts[:1] == ["size"]:
                self.size = (int(parts[1]), int(parts[2]))
            elif parts[:1] == ["place"]:
                self.places[parts[1]] = (parts[2],) + tuple(int(v) for v in parts[3:7])

    # --- input and pixels -----------------------------------------------------------------

    def bounds(self, name):
        """A control's (left, top, right, bottom) on the screen."""
        _, l, t, r, b = self.places[name]
        return (l + self.origin[0], t + self.origin[1], r + self.origin[0], b + self.origin[1])

    def point(self, name, dx=None, dy=None):
        """A point of a control on the screen: its centre, or (dx, dy) from its corner."""
        l, t, r, b = self.bounds(name)
        return (l + (r - l) // 2 if dx is None else l + dx, t + (b - t) // 2 if dy is None else t + dy)

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=True)

    def move(self, x, y):
        self.xdotool("mousemove", x, y)

    def click(self, x, y):
        self.xdotool("mousemove", x, y, "click", 1)

    def key(self, *keys):
        self.xdotool("key", "--delay", 30, *keys)

    def shot(self, popups=True):
        return screenshot.take(self.env, popups)

    def move_window(self, dx, dy):
        """Moves the window to (dx, dy) from where it opened, as a window
        manager does when the user drags it, and waits until it is there."""
        target = (self.home[0] + dx, self.home[1] + dy)
        if target == self.origin:
            return
        # The X window holds the client area, and the menu bar above it.
        (ox, oy), (w, h) = self.origin, self.size
        window, g = [(k, g) for k, g in self.top_windows().items()
                     if g[0] <= ox and g[1] <= oy and g[0] + g[2] >= ox + w and g[1] + g[3] >= oy + h][0]
        frame = (target[0] - (ox - g[0]), target[1] - (oy - g[1]))
        self.xdotool("windowmove", window, *frame)
        deadline = time.monotonic() + 5
        while self.top_windows().get(window, ())[:2] != frame:
            if time.monotonic() > deadline:
                raise AssertionError("the window did not move to %s" % (target,))
            time.sleep(0.05)
        self.origin = target
        time.sleep(0.3)  # Wine takes in the new place

    def crop(self, name, shot=None):
        l, t, r, b = self.bounds(name)
        return (shot or self.shot()).crop(l, t, r - l, b - t)

    def top_windows(self):
        """Visible top-level X windows: id -> (x, y, width, height)."""
        ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--maxdepth", "1", "--name", ""], env=self.env,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.split()
        out = {}
        for w in ids:
            geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", w], env=self.env,
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
            values = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
            if {"X", "Y", "WIDTH", "HEIGHT"} <= values.keys():
                out[w] = tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--screenshot", action="append", default=[])
    parser.add_argument("--form")
    parser.add_argument("--design", action="store_true")
    parser.add_argument("--select")
    parser.add_argument("--high-contrast", metavar="SCHEME", help="black, white or a scheme file")
    parser.add_argument("--private-prefix", action="store_true", help="a Wine prefix of this session's own")
    parser.add_argument("--log", help="the playground's log (build/playground.log unless given)")
    options = parser.parse_args()
    build = options.build
    out = os.path.abspath(options.screenshot[-1]) if options.screenshot else None
    args = []
    if options.form:
        args += ["--form", "Z:" + os.path.abspath(options.form)]
    if options.design:
        args.append("--design")
    if options.select:
        args += ["--select", options.select]
    if options.high_contrast:
        scheme = options.high_contrast
        if scheme not in ("black", "white"):
            scheme = "Z:" + os.path.abspath(scheme)
        args += ["--high-contrast", scheme]
    prefix = private_prefix(build) if options.private_prefix else None
    session = Session(build, options.log or os.path.join(build, "playground.log"), os.environ.get("DISPLAY") or None, args, prefix)
    stopped = None
    try:
        session.start()
        if os.environ.get("DISPLAY"):
            print("playground: running on %s; close its window to end" % session.display, flush=True)
            session.wine.wait()
            session.wait_end()
        else:
            time.sleep(1.0)  # the busy indicators turn, the window settles
            session.shot().crop(*session.origin, *session.size).write_png(out)
            print(out)
            session.close()
        problem = session.failure()
    except SystemExit as e:  # a signal
        stopped, problem = e.code, None
    except Exception as e:
        problem = "%s: %s" % (type(e).__name__, e)
        tail = session.stderr_tail()
        if tail and tail not in problem:
            problem += "\nthe playground's stderr (%s):\n%s" % (session.stderr_path, tail)
    finally:
        session.stop()
    if stopped:
        print("playground: stopped by %s; the playground and its X server have ended" %
              signal.Signals(stopped - 128).name, file=sys.stderr)
        return stopped
    if problem:
        print("playground: FAILED: " + problem, file=sys.stderr)
        return 1
    print("playground: shutdown clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())

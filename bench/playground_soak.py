"""The playground soak: one playground session on an Xvfb of its own, used for
a while as a person would (the busy indicators turn all along; the pointer
moves over every control; buttons are clicked, the steppers held, the menu
opened and chosen from or closed, the triangle opened and closed, the focus
moved and keys pressed), with the playground's process memory read from
/proc all along. After a warm-up that lets first uses fill their caches, the
resident memory and the address space must not grow: the figure is the
growth in MB from the start of the measured time to its end, each taken as
the median of a few readings, and must stay within page noise. The session
must also end as every playground session must (Session.problems()).

    python3 playground_soak.py BUILD [SECONDS]   # measured time, 600 unless told
"""
import os
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "playground"))
from session import Session  # noqa: E402

WARM_UP = 30        # seconds of use before the first reading counts
READ_EVERY = 5      # seconds between readings
ENDS = 3            # readings whose median stands for the start and for the end
NOISE_MB = 1.0      # growth within this is page noise, not a leak


def memory_mb(pid):
    """The process's resident memory and address space, in MB."""
    fields = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            key, _, value = line.partition(":")
            fields[key] = value.split()
    return int(fields["VmRSS"][0]) / 1024.0, int(fields["VmSize"][0]) / 1024.0


def one_round(s):
    """Every control used once; what it changes is changed back."""
    for name in ("Push", "Toggle", "Toggle", "Sticky", "Icon", "Themed", "Themed"):
        s.click(*s.point(name))
    for name in ("Themed", "UpDownArrows", "LittleArrows", "Triangle", "Icon"):
        s.move(*s.point(name))  # hover: the themed looks light up and go back
        time.sleep(0.1)
    x, y = s.point("LittleArrows", 6, 5)
    s.xdotool("mousemove", x, y, "mousedown", 1, "sleep", 0.6, "mouseup", 1)
    s.click(*s.point("UpDownArrows", 6, 17))
    s.click(*s.point("Menu"))
    time.sleep(0.4)
    s.key("Down", "Down", "Return")
    s.click(*s.point("Menu"))
    time.sleep(0.4)
    s.key("Escape")
    for name in ("Triangle", "Triangle", "OpenTriangle", "OpenTriangle", "ImageWell", "PopupArrow3",
                 "PressedPlacard", "Separator"):
        s.click(*s.point(name))
    s.key("Tab", "Tab", "space", "space", "alt+p")  # from the triangle to the toggle, on and off
    s.move(s.origin[0] + 480, s.origin[1] + 300)


def main(argv):
    build = argv[1]
    seconds = float(argv[2]) if len(argv) > 2 else 600
    out = os.path.join(build, "bench")
    os.makedirs(out, exist_ok=True)
    s = Session(build, os.path.join(out, "playground-soak.log"))
    readings = []  # (seconds into the measured time, resident MB, address space MB)
    rounds = 0
    try:
        s.start()
        started = time.monotonic()
        measured_from = started + WARM_UP
        next_reading = measured_from
        while True:
            if not s.running():
                raise AssertionError("the playground ended: %s" % s.failure())
            now = time.monotonic()
            if now >= next_reading:
                readings.append((now - measured_from,) + memory_mb(s.wine.pid))
                next_reading += READ_EVERY
                if now - measured_from >= seconds:
                    break
                if len(readings) % 12 == 1:
                    at, resident, space = readings[-1]
                    print("playground soak: %3.0f of %.0f s, resident %.1f MB, address space %.1f MB" %
                          (at, seconds, resident, space), flush=True)
            one_round(s)
            rounds += 1
        events = len(s.events())
        s.close()
        problem = s.failure()
    except Exception as e:
        problem = "%s: %s" % (type(e).__name__, e)
        try:  # the playground may be ending: then its end is the reason
            if s.wine:
                s.wine.wait(timeout=5)
                problem = "the playground ended: %s" % s.failure()
        except subprocess.TimeoutExpired:
            pass
    finally:
        s.stop()
    if problem:
        print("playground soak: FAILED: " + problem)
        return 1
    if len(readings) < 2 * ENDS:
        print("playground soak: FAILED: too short to measure (%d readings)" % len(readings))
        return 1
    print("playground soak: %.0f s measured after a %d s warm-up; %d rounds over every control, %d events logged" %
          (readings[-1][0], WARM_UP, rounds, events))
    grew = False
    for what, k in (("resident memory", 1), ("address space", 2)):
        first = statistics.median(r[k] for r in readings[:ENDS])
        last = statistics.median(r[k] for r in readings[-ENDS:])
        print("  %-16s %7.1f MB at the start, %7.1f MB at the end: growth %+.1f MB" % (what, first, last, last - first))
        grew = grew or last - first > NOISE_MB
    print("playground soak: %s (page noise: up to %.1f MB)" % ("GROWTH FOUND" if grew else "nothing grew", NOISE_MB))
    return 1 if grew else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

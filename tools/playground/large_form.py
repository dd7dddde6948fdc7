"""Times the playground with a large form: a form of COUNT controls made from
the sample's (copies of each, renamed and moved), opened with --form, then
swapped for the sample with the Open button, the visual style switched off and
on, and the window closed. Prints each time; asserts none (figures vary with
the machine's load).

    /usr/bin/python3 tools/playground/large_form.py BUILD [COUNT]   # COUNT defaults to 500
"""
import json
import os
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from session import Session  # noqa: E402

SAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample.form.json")


def large_form(count):
    """The sample's controls again and again, each copy renamed and moved, with
    its properties and calls; no copy shows another."""
    sample = json.load(open(SAMPLE))
    controls, copy = [], 0
    while len(controls) < count:
        for c in sample["controls"][:count - len(controls)]:
            d = json.loads(json.dumps(c).replace('"%s.' % c["name"], '"%s_%d.' % (c["name"], copy)))
            d["name"] = "%s_%d" % (c["name"], copy)
            d.pop("shows", None)
            left, top = d["bounds"][:2]
            d["bounds"][:2] = [(left + copy * 7) % 400, (top + copy * 5) % 380]
            controls.append(d)
        copy += 1
    return {"labels": sample["labels"], "controls": controls}


def timed(what, action):
    start = time.monotonic()
    action()
    print("%-40s %.2f s" % (what, time.monotonic() - start))


def main():
    build = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 500
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "large.form.json")
        with open(path, "w") as f:
            json.dump(large_form(count), f)
        s = Session(build, os.path.join(folder, "large.log"), args=["--form", "Z:" + path, "--design"])
        try:
            timed("open %d controls (start to ready)" % count, lambda: s.start(300))

            def wait_line(test, since):
                s.wait_for(lambda lines: any(test(line) for line in lines[since:]), 300, "the log", raw=True)

            def swap(target, what):
                # The file dialog opens and takes the path; the time runs from its Return.
                since = len(s.lines())
                s.click(*s.point("OpenButton"))
                wait_line(lambda line: line == "dialog open", since)
                time.sleep(1.0)
                s.xdotool("type", "--delay", 5, "--", "Z:" + target.replace("/", "\\"))

                def take():
                    s.key("Return")
                    wait_line(lambda line: " opened " in line, since)

                timed(what, take)

            swap(SAMPLE, "swap for the sample (Return to opened)")
            swap(path, "open %d controls again" % count)

            def style():
                since = len(s.lines())
                s.click(*s.point("StyleBox"))
                wait_line(lambda line: line.startswith("origin"), since)

            timed("visual style off, %d controls" % count, style)
            timed("visual style on, %d controls" % count, style)

            def close():
                s.key("alt+F4")
                wait_line(lambda line: line.startswith("shutdown"), 0)

            timed("close (Alt+F4 to shut down)", close)
            timed("the process ends", lambda: s.wait_end(60))
            print("; ".join(s.problems()) or "shut down clean")
        finally:
            s.stop()


if __name__ == "__main__":
    main()

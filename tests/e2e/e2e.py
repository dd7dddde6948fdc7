"""End-to-end tests: the playground on an Xvfb of the suite's own, driven with
xdotool (real pointer and key events through the X server, Wine and the
playground's message loop), checked against the event log it writes and the
pixels of screenshots. Each case starts a fresh playground and closes it as a
user would; the case also fails if the playground shuts down with a lock, GDI
object or graphics context left over.

    python3 e2e.py BUILD CASE...   # runs the cases; exit status 0 when all pass
    python3 e2e.py --list          # the case names
"""
import os
import sys
import time
import traceback

sys.dont_write_bytecode = True

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "playground"))
from session import Session  # noqa: E402

CASES = {}


def case(fn):
    CASES[fn.__name__] = fn
    return fn


def texts(events):
    return [e.text for e in events]


def expect(condition, message, *details):
    if not condition:
        raise AssertionError(message + "".join("\n  " + str(d) for d in details))


def actions(s, since, name):
    return [e for e in s.events(since) if e.text.startswith(name + " Action")]


def wait_text(s, since, text, timeout=5):
    """Waits for a log line that starts with `text`; returns the events since."""
    return s.wait_for(lambda es: any(e.text.startswith(text) for e in es), timeout, repr(text), since)


def settle(s, seconds=0.25):
    """Lets the playground take in what was sent and redraw."""
    time.sleep(seconds)


# --- BevelButton ------------------------------------------------------------------------


@case
def click_on_push_button_notifies_receivers_newest_first_then_fires_action_once(s):
    since = s.mark()
    x, y = s.point("Push", 30, 10)
    s.click(x, y)
    events = wait_text(s, since, "Push Action")
    settle(s)
    events = [e for e in texts(s.events(since)) if not e.startswith(("focus", "Push GotFocus"))]
    expect(events == ["Push MouseDown(30, 10)", "Push.receiver2 PerformAction", "Push.receiver1 PerformAction",
                      "Push Action Value=0 MenuValue=0"], "a click on a push button", *events)


@case
def press_drag_out_and_back_in_then_release_fires_action_and_pressed_look_follows(s):
    x, y = s.point("Push")
    s.xdotool("mousemove", x, y, "mousedown", 1)
    wait_text(s, 0, "Push MouseDown")
    settle(s)
    pressed = s.crop("Push")
    since = s.mark()
    s.move(x + 150, y + 80)
    settle(s)
    out = s.crop("Push")
    s.move(x + 2, y + 1)
    settle(s)
    back = s.crop("Push")
    s.xdotool("mouseup", 1)
    wait_text(s, since, "Push Action")
    settle(s)
    released = s.crop("Push")
    expect(pressed.rgb != out.rgb, "dragged out, the button no longer looks pressed")
    expect(back.rgb == pressed.rgb, "dragged back in, the button looks pressed again")
    expect(released.rgb == out.rgb, "released, the button is at rest")
    expect(len(actions(s, since, "Push")) == 1, "one Action", *s.events(since))


@case
def press_drag_out_and_release_outside_fires_no_action(s):
    x, y = s.point("Push")
    s.xdotool("mousemove", x, y, "mousedown", 1)
    wait_text(s, 0, "Push MouseDown")
    since = s.mark()
    s.move(x + 150, y + 80)
    settle(s)
    s.xdotool("mouseup", 1)
    settle(s, 0.4)
    events = texts(s.events(since))
    expect(not any("Action" in e for e in events), "no receiver and no Action after a release outside", *events)


@case
def toggle_flips_value_on_each_click_and_sticky_stays_on(s):
    since = s.mark()
    for name in ("Toggle", "Toggle", "Sticky", "Sticky"):
        before = len(actions(s, since, name))
        s.click(*s.point(name))
        s.wait_for(lambda es: len([e for e in es if e.text.startswith(name + " Action")]) > before, 5,
                   name + " Action", since)
    values = [e.text.split()[2] for e in s.events(since) if " Action " in e.text]
    expect(values == ["Value=1", "Value=0", "Value=1", "Value=1"], "Value after each click", *values)


@case
def menu_opens_under_button_and_second_row_chosen_with_keys_sets_menu_value_then_action(s):
    left, top, right, bottom = s.bounds("Menu")
    windows_before = s.top_windows()
    shot_before = s.shot()
    since = s.mark()
    s.click(*s.point("Menu"))
    wait_text(s, since, "Menu MouseDown")
    deadline = time.monotonic() + 5
    while True:
        menus = [g for w, g in s.top_windows().items() if w not in windows_before]
        if menus or time.monotonic() > deadline:
            break
        time.sleep(0.05)
    expect(len(menus) == 1, "one menu window opens", menus)
    mx, my, mw, mh = menus[0]
    expect((mx, my) == (left, bottom), "the menu's corner is the button's bottom-left corner",
           (mx, my), (left, bottom))
    settle(s, 0.3)
    open_shot = s.shot()
    below = open_shot.crop(mx, my, mw, mh)
    expect(below.rgb != shot_before.crop(mx, my, mw, mh).rgb, "the menu shows under the button")
    expect(not [e for e in s.events(since) if "Action" in e.text], "nothing acts while the menu is open")
    s.key("Down", "Down", "Return")
    events = texts(wait_text(s, since, "Menu Action"))
    settle(s, 0.4)
    after = s.shot()
    expect(events[-3:] == ["Menu.receiver2 PerformAction", "Menu.receiver1 PerformAction",
                           "Menu Action Value=0 MenuValue=1"], "receivers, then Action with the second row",
           *events)
    expect(not [w for w in s.top_windows() if w not in windows_before], "the menu window is gone")
    expect(after.crop(mx, my, mw, mh).rgb == shot_before.crop(mx, my, mw, mh).rgb,
           "the window under the menu is as before")


@case
def alt_and_caption_letter_acts_once_without_a_press(s):
    since = s.mark()
    s.key("alt+p")
    wait_text(s, since, "Push Action")
    settle(s, 0.4)
    events = texts(s.events(since))
    expect([e for e in events if e.startswith("Push")] == ["Push.receiver2 PerformAction",
                                                           "Push.receiver1 PerformAction",
                                                           "Push Action Value=0 MenuValue=0"],
           "Alt+P: receivers and one Action, no MouseDown", *events)


@case
def tab_focuses_only_enabled_controls_that_accept_focus_and_keys_reach_the_focused_one(s):
    since = s.mark()
    ring = ["Push", "Toggle", "Sticky", "Menu", "Icon", "Themed", "UpDownArrows", "Triangle"]
    for _ in range(len(ring) + 1):
        s.key("Tab")
    s.wait_for(lambda es: len([e for e in es if e.text.startswith("focus ")]) == len(ring) + 1, 5, "focus moves",
               since)
    order = [e.text.split()[1] for e in s.events(since) if e.text.startswith("focus ")]
    expect(order == ring + ["Push"], "Tab order", *order)
    # Back to the stepper that accepts the focus: the arrow keys step it.
    mark = s.mark()
    s.key("shift+Tab", "shift+Tab", "Up", "Up", "Down")
    events = texts(wait_text(s, mark, "UpDownArrows Down"))
    steps = [e for e in events if e.startswith("UpDownArrows ")]
    expect(steps[-4:] == ["UpDownArrows GainedFocus", "UpDownArrows Up number=1", "UpDownArrows Up number=2",
                          "UpDownArrows Down number=1"], "the focused stepper steps with the arrow keys", *events)


@case
def space_on_focused_button_clicks_it_in_its_middle(s):
    left, top, right, bottom = s.bounds("Push")
    s.key("Tab")
    wait_text(s, 0, "focus Push")
    since = s.mark()
    s.key("space")
    events = texts(wait_text(s, since, "Push Action"))
    cx, cy = (right - left) // 2, (bottom - top) // 2
    expect(events == ["Push MouseDown(%d, %d)" % (cx, cy), "Push.receiver2 PerformAction",
                      "Push.receiver1 PerformAction", "Push Action Value=0 MenuValue=0"], "space", *events)


@case
def hover_lights_themed_button_and_leaving_it_restores_its_look(s):
    rest = s.crop("Themed")
    s.move(*s.point("Themed"))
    settle(s, 0.4)
    hot = s.crop("Themed")
    s.move(*s.point("Themed", 10, 30))
    settle(s, 0.4)
    left = s.crop("Themed")
    expect(hot.rgb != rest.rgb, "the themed button lights up under the mouse")
    expect(left.rgb == rest.rgb, "it goes back when the mouse leaves")


@case
def style_check_box_recreates_controls_classic_then_themed_again(s):
    themed = s.crop("Themed")
    since = s.mark()
    s.click(*s.point("StyleBox", 8, 10))
    wait_text(s, since, "style off")
    settle(s, 0.4)
    classic = s.crop("Themed")
    since = s.mark()
    s.click(*s.point("StyleBox", 8, 10))
    wait_text(s, since, "style on")
    settle(s, 0.4)
    again = s.crop("Themed")
    expect(classic.rgb != themed.rgb, "with the style off, the Bevel 4 button draws classic")
    expect(again.rgb == themed.rgb, "with the style on again, it draws themed as at the start")


# --- the small controls -------------------------------------------------------------------


@case
def holding_little_arrows_up_for_a_second_repeats_up_after_the_delay(s):
    since = s.mark()
    x, y = s.point("LittleArrows", 6, 5)
    s.xdotool("mousemove", x, y, "mousedown", 1)
    wait_text(s, since, "LittleArrows Up")
    time.sleep(1.0)
    s.xdotool("mouseup", 1)
    settle(s, 0.3)
    ups = [e for e in s.events(since) if e.text.startswith("LittleArrows Up")]
    settle(s, 0.2)
    later = [e for e in s.events(since) if e.text.startswith("LittleArrows Up")]
    gaps = [b.t - a.t for a, b in zip(ups, ups[1:])]
    expect(len(ups) >= 5, "several Up events in one second", *ups)
    # The repeat starts a little over 0.4 s after the press (25 ticks of 16 ms).
    expect(384 <= gaps[0] <= 600, "the first repeat waits for the delay", gaps)
    expect(all(g >= 15 for g in gaps[1:]), "repeats are never closer than 15 ms", gaps)
    expect(ups[-1].text.endswith("number=%d" % len(ups)), "the number shows every step", ups[-1])
    expect(len(later) == len(ups), "nothing repeats after the release", later)


@case
def triangle_click_fires_action_and_shows_the_placard(s):
    l, t, r, b = s.bounds("Placard")
    hidden = s.shot().crop(l, t, r - l, b - t)
    since = s.mark()
    s.click(*s.point("Triangle"))
    events = texts(wait_text(s, since, "Placard shown"))
    settle(s)
    shown = s.shot().crop(l, t, r - l, b - t)
    expect("Triangle Action Value=1" in events, "the triangle fires Action once open", *events)
    expect(len(set(hidden.rgb[i:i + 3] for i in range(0, len(hidden.rgb), 3))) == 1, "hidden: background only")
    expect(shown.pixel(0, 0) == (0, 0, 0) and shown.pixel(r - l - 1, b - t - 1) == (0, 0, 0),
           "shown: the placard's black frame at its bounds", shown.pixel(0, 0))
    expect(shown.pixel(5, 5) != (0, 0, 0) and shown.pixel(5, 5) != hidden.pixel(5, 5), "shown: the placard's face")


@case
def busy_indicator_turns_while_the_playground_is_idle(s):
    # A step every two ticks of 1/60 s: the ring goes round in about 0.27 s, so
    # the samples come at uneven intervals, never a whole turn apart.
    darkest = (106, 104, 100)
    frames = []
    for pause in (0.01, 0.03, 0.05, 0.02, 0.07, 0.04, 0.06, 0):
        shot = s.crop("ChasingArrows", s.shot(popups=False))
        frames.append(tuple((x, y) for y in range(16) for x in range(16) if shot.pixel(x, y) == darkest))
        time.sleep(pause)
    expect(all(len(f) == 12 for f in frames), "each frame has one darkest dot", [len(f) for f in frames])
    expect(len(set(frames)) >= 3, "the darkest dot moves around the ring", len(set(frames)))


def run(build, name):
    out = os.path.join(build, "e2e")
    os.makedirs(out, exist_ok=True)
    s = Session(build, os.path.join(out, name + ".log"))
    started = time.monotonic()
    try:
        s.start()
        CASES[name](s)
        ending = s.close()
        expect(ending == ["shutdown clean"], "the playground shuts down clean", *ending)
        print("[  PASSED  ] %s (%.1f s)" % (name, time.monotonic() - started))
        return True
    except Exception:
        print("[  FAILED  ] %s" % name)
        traceback.print_exc(file=sys.stdout)
        try:
            s.shot().write_png(os.path.join(out, name + ".png"))
            print("screenshot: %s; log: %s" % (os.path.join(out, name + ".png"), s.log_path))
        except Exception:
            pass
        return False
    finally:
        s.stop()


def main(argv):
    if argv[1:] == ["--list"]:
        print("\n".join(CASES))
        return 0
    build, names = argv[1], argv[2:] or list(CASES)
    unknown = [n for n in names if n not in CASES]
    if unknown:
        print("unknown case(s): " + ", ".join(unknown))
        return 2
    results = [run(build, n) for n in names]
    print("%d passed, %d failed" % (results.count(True), results.count(False)))
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))

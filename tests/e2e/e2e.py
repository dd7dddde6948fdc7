"""End-to-end tests: the playground on an Xvfb of the suite's own, driven with
xdotool (real pointer and key events through the X server, Wine and the
playground's message loop), checked against the event log it writes and the
pixels of screenshots. Each case starts a fresh playground and closes it as a
user would; the case also fails unless the playground then ends by its window
closing, shuts down with no lock, GDI object or graphics context left over,
exits with status 0 and writes nothing to its stderr.

Cases that differ only in the control and the keys are rows of one table. The
long case works through every case of the tour in one session, four times:
themed, with the visual style off, themed and off again, each round after the
first with the controls re-created by the style check box. So every case of
the tour must work in any state an earlier one leaves, in both styles (or say
it is for the themed rounds only).

    python3 e2e.py BUILD CASE...   # runs the cases; exit status 0 when all pass
    python3 e2e.py --list          # each case's name and its CTest timeout
"""
import os
import signal
import sys
import time
import traceback

sys.dont_write_bytecode = True

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "playground"))
from session import Session, private_prefix  # noqa: E402

CASES = {}
TIMEOUTS = {}  # seconds CTest gives a case
TOUR = []  # (name, case, themed rounds only)


def case(fn=None, tour=True, themed=False, name=None, timeout=120):
    """Registers a case (under `name`, for a row of a table); with `tour`, the
    long case runs it too, in the themed rounds only with `themed`."""
    def register(f):
        key = name or f.__name__
        CASES[key] = f
        TIMEOUTS[key] = timeout
        if tour:
            TOUR.append((key, f, themed))
        return f
    return register(fn) if fn else register


def table(prefix, rows, tour=True, themed=False):
    """One case per row: the decorated function gets the session and the row's
    values; the row's first value names the case."""
    def register(f):
        for row in rows:
            case(lambda s, row=row: f(s, *row[1:]), tour, themed, prefix + row[0])
        return f
    return register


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


def looks_as(take, expected, timeout=3):
    """take() (a screenshot or a part of one) once it looks as `expected`, or
    as it looks after `timeout` seconds: on a busy machine Wine may repaint
    later than a settle() allows, and a look compared once would fail then."""
    deadline = time.monotonic() + timeout
    while True:
        shot = take()
        if shot.rgb == expected.rgb or time.monotonic() > deadline:
            return shot
        time.sleep(0.1)


def settled_shot(s, region, timeout=3):
    """A screenshot once `region` (x, y, width, height) looks the same in two
    shots in a row, or the last one after `timeout` seconds: on a busy machine
    the window may still be painting when a case starts, and a look taken then
    is no picture of the window to compare with later."""
    deadline = time.monotonic() + timeout
    shot = s.shot()
    while True:
        time.sleep(0.15)
        again = s.shot()
        if again.crop(*region).rgb == shot.crop(*region).rgb or time.monotonic() > deadline:
            return again
        shot = again


FOCUS_EVENTS = ("GotFocus", "GainedFocus", "LostFocus")


def lines_of(s, since, name):
    """The log lines of one control (its events, its receivers) since `since`,
    without its focus events."""
    return [e for e in texts(s.events(since))
            if e.startswith((name + " ", name + ".")) and not e.endswith(FOCUS_EVENTS)]


def barrier(s):
    """Clicks the empty image well and waits for its MouseDown: everything
    sent before has been taken in by then."""
    since = s.mark()
    s.click(*s.point("EmptyWell", 1, 1))
    wait_text(s, since, "EmptyWell MouseDown")
    return since


def rest(s):
    """The pointer on a blank part of the window, away from every control."""
    s.move(s.origin[0] + 480, s.origin[1] + 300)
    settle(s)


# The controls Tab moves the focus through, in order.
RING = ["Push", "Toggle", "Sticky", "Menu", "Icon", "Themed", "UpDownArrows", "Triangle"]


def focus(s, name):
    """Tabs until `name` has the focus."""
    for _ in range(len(RING) + 1):
        since = s.mark()
        s.key("Tab")
        moved = s.wait_for(lambda es: any(e.text.startswith("focus ") for e in es), 5, "the focus to move", since)
        if "focus " + name in texts(moved):
            return
    raise AssertionError("Tab never focused %s" % name)


def press(name, *keys):
    """An action: `name` focused, then the keys."""
    def act(s):
        focus(s, name)
        s.key(*keys)
    return act


def click_on(name):
    return lambda s: s.click(*s.point(name))


def performed(name, *values):
    """The lines of a bevel button performing its action once per Action note
    in `values`: the receivers, newest first, then Action."""
    out = []
    for v in values:
        out += [name + ".receiver2 PerformAction", name + ".receiver1 PerformAction", name + " Action " + v]
    return out


# --- BevelButton ------------------------------------------------------------------------


# Alt and the caption's letter perform the action at once, without a press:
# no MouseDown, and the toggle and the sticky button keep their Value (only a
# press released on them switches it), so two presses act alike and leave the
# look as it was.
@table("alt_and_caption_letter_acts_without_a_press_", [
    ("push", "Push", "alt+p"),
    ("toggle", "Toggle", "alt+t"),
    ("sticky", "Sticky", "alt+s"),
])
def alt_and_letter(s, name, key):
    rest(s)
    before = s.crop(name)
    since = s.mark()
    s.key(key, key)
    s.wait_for(lambda es: len([e for e in es if e.text.startswith(name + " Action")]) == 2, 5, "two Actions", since)
    settle(s)
    events = lines_of(s, since, name)
    value = events[-1].split()[2] if events else "?"
    expect(events == performed(name, value + " MenuValue=0", value + " MenuValue=0"),
           key + ": receivers and one Action per press, no MouseDown, Value kept", *events)
    expect(looks_as(lambda: s.crop(name), before).rgb == before.rgb, key + ": the button looks as before")


@case
def click_on_push_button_notifies_receivers_newest_first_then_fires_action_once(s):
    since = s.mark()
    x, y = s.point("Push", 30, 10)
    s.click(x, y)
    wait_text(s, since, "Push Action")
    settle(s)
    events = lines_of(s, since, "Push")
    expect(events == ["Push MouseDown(30, 10)"] + performed("Push", "Value=0 MenuValue=0"), "a click on a push button",
           *events)


@case
def press_drag_out_and_back_in_then_release_fires_action_and_pressed_look_follows(s):
    x, y = s.point("Push")
    since = s.mark()
    s.xdotool("mousemove", x, y, "mousedown", 1)
    wait_text(s, since, "Push MouseDown")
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
    since = s.mark()
    s.xdotool("mousemove", x, y, "mousedown", 1)
    wait_text(s, since, "Push MouseDown")
    since = s.mark()
    s.move(x + 150, y + 80)
    settle(s)
    s.xdotool("mouseup", 1)
    barrier(s)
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


# --- the bevel button's menu ------------------------------------------------------------

# The menu's rows from its top, in pixels: Small, Medium, a separator, Large.
ROW_MIDDLE = {"Small": 12, "Medium": 31}
ROW_FROM_BOTTOM = {"Large": 10}
MENU_CLICKED = "Menu MouseDown(42, 13)"  # the button's middle, where clicks and keys press it


def open_menu(s, opener):
    """Opens the menu with `opener`; checks that one menu window opens at the
    button's bottom-left corner and returns its (x, y, width, height)."""
    left, _, _, bottom = s.bounds("Menu")
    windows_before = s.top_windows()
    opener(s)
    deadline = time.monotonic() + 5
    while True:
        menus = [g for w, g in s.top_windows().items() if w not in windows_before]
        if menus or time.monotonic() > deadline:
            break
        time.sleep(0.05)
    expect(len(menus) == 1, "one menu window opens", menus)
    expect(menus[0][:2] == (left, bottom), "the menu's corner is the button's bottom-left corner", menus[0][:2],
           (left, bottom))
    settle(s, 0.3)
    return menus[0]


def row_point(menu, row):
    mx, my, _, mh = menu
    return mx + 20, (my + ROW_MIDDLE[row] if row in ROW_MIDDLE else my + mh - ROW_FROM_BOTTOM[row])


def mouse_down_on_menu(s):
    s.xdotool("mousemove", *s.point("Menu"), "mousedown", 1)


def keys(*names):
    return lambda s, menu: s.key(*names)


def click_row(row):
    return lambda s, menu: s.click(*row_point(menu, row))


def drag_to_row(row):
    """With the button held since the menu opened: over the first row, then
    onto `row`, and released there."""
    def act(s, menu):
        s.move(*row_point(menu, "Small"))
        settle(s, 0.2)
        s.move(*row_point(menu, row))
        settle(s, 0.2)
        s.xdotool("mouseup", 1)
    return act


def click_outside(s, menu):
    s.click(s.origin[0] + 480, s.origin[1] + 300)


# How the menu opens (the lines it logs before a choice) and how a row is chosen
# or the menu closed without a choice (None: nothing acts and nothing is
# notified); in the last row, with the window moved first (and back at the end).
@table("menu_", [
    ("opened_by_click_second_row_chosen_with_keys", click_on("Menu"), [MENU_CLICKED],
     keys("Down", "Down", "Return"), 1),
    ("opened_by_click_last_row_clicked", click_on("Menu"), [MENU_CLICKED], click_row("Large"), 3),
    ("opened_by_press_dragged_to_second_row_and_released", mouse_down_on_menu, [MENU_CLICKED],
     drag_to_row("Medium"), 1),
    ("closed_by_escape_changes_nothing", click_on("Menu"), [MENU_CLICKED], keys("Escape"), None),
    ("closed_by_click_outside_changes_nothing", click_on("Menu"), [MENU_CLICKED], click_outside, None),
    ("opened_by_space_first_row_chosen", press("Menu", "space"), [MENU_CLICKED], keys("Down", "Return"), 0),
    ("opened_by_return_first_row_chosen", press("Menu", "Return"), [MENU_CLICKED], keys("Down", "Return"), 0),
    ("opened_by_alt_and_letter_without_mouse_down", lambda s: s.key("alt+m"), [], keys("Down", "Down", "Return"), 1),
    ("opened_after_the_window_moved_at_the_button", click_on("Menu"), [MENU_CLICKED], keys("Down", "Return"), 0,
     (60, 40)),
])
def menu(s, opener, opened, chooser, row, moved=(0, 0)):
    s.move_window(*moved)
    left, _, _, bottom = s.bounds("Menu")
    shot_before = settled_shot(s, (left, bottom, 240, 200))
    since = s.mark()
    try:
        m = open_menu(s, opener)
        expect(not [e for e in s.events(since) if "Action" in e.text], "nothing acts while the menu is open")
        windows_open = s.top_windows()
        chooser(s, m)
        if row is None:
            barrier(s)
        else:
            wait_text(s, since, "Menu Action")
        settle(s, 0.4)
        events = lines_of(s, since, "Menu")
        expected = opened + ([] if row is None else performed("Menu", "Value=0 MenuValue=%d" % row))
        expect(events == expected, "what the menu did", *events)
        expect(len(s.top_windows()) == len(windows_open) - 1, "the menu window is gone")
        mx, my, mw, mh = m
        under = shot_before.crop(mx, my, mw, mh)
        expect(looks_as(lambda: s.shot().crop(mx, my, mw, mh), under).rgb == under.rgb,
               "the window under the menu is as before")
    finally:
        s.move_window(0, 0)


@case(tour=False)
def closing_the_window_while_the_menu_is_open_ends_clean(s):
    since = s.mark()
    open_menu(s, click_on("Menu"))
    s.key("alt+F4")
    s.wait_end()
    events = lines_of(s, since, "Menu")
    expect(events == [MENU_CLICKED], "nothing acts as the window closes", *events)


# --- focus, keys, hover, style --------------------------------------------------------------


@case
def tab_focuses_only_enabled_controls_that_accept_focus_and_keys_reach_the_focused_one(s):
    focus(s, "Push")
    since = s.mark()
    for _ in RING:
        s.key("Tab")
    s.wait_for(lambda es: len([e for e in es if e.text.startswith("focus ")]) == len(RING), 5, "focus moves", since)
    order = [e.text.split()[1] for e in s.events(since) if e.text.startswith("focus ")]
    expect(order == RING[1:] + ["Push"], "Tab order", *order)
    # Back to the stepper that accepts the focus: the arrow keys step it.
    mark = s.mark()
    s.key("shift+Tab", "shift+Tab", "Up", "Up", "Down")
    wait_text(s, mark, "UpDownArrows Down")
    steps = [e.split() for e in texts(s.events(mark)) if e.startswith("UpDownArrows ")]
    expect([e[1] for e in steps] == ["GainedFocus", "Up", "Up", "Down"], "focus, then a step per arrow key", *steps)
    numbers = [int(e[2][len("number="):]) for e in steps[1:]]
    expect(numbers[1:] == [numbers[0] + 1, numbers[0]], "the number shows every step", numbers)


@case
def space_on_focused_button_clicks_it_in_its_middle(s):
    left, top, right, bottom = s.bounds("Push")
    focus(s, "Push")
    since = s.mark()
    s.key("space")
    wait_text(s, since, "Push Action")
    events = lines_of(s, since, "Push")
    cx, cy = (right - left) // 2, (bottom - top) // 2
    expect(events == ["Push MouseDown(%d, %d)" % (cx, cy)] + performed("Push", "Value=0 MenuValue=0"), "space",
           *events)


@case(themed=True)
def hover_lights_themed_button_and_leaving_it_restores_its_look(s):
    rest(s)
    at_rest = s.crop("Themed")
    s.move(*s.point("Themed"))
    settle(s, 0.4)
    hot = s.crop("Themed")
    s.move(*s.point("Themed", 10, 30))
    settle(s, 0.4)
    left = looks_as(lambda: s.crop("Themed"), at_rest)
    expect(hot.rgb != at_rest.rgb, "the themed button lights up under the mouse")
    expect(left.rgb == at_rest.rgb, "it goes back when the mouse leaves")


@table("style_check_box_recreates_controls_classic_then_themed_again_by_", [
    ("click", lambda s: s.click(*s.point("StyleBox", 8, 10))),
    ("alt_v", lambda s: s.key("alt+v")),
], tour=False)
def style_check_box(s, switch):
    themed = s.crop("Themed")
    since = s.mark()
    switch(s)
    wait_text(s, since, "style off")
    settle(s, 0.4)
    classic = s.crop("Themed")
    since = s.mark()
    switch(s)
    wait_text(s, since, "style on")
    settle(s, 0.4)
    again = looks_as(lambda: s.crop("Themed"), themed)
    expect(classic.rgb != themed.rgb, "with the style off, the Bevel 4 button draws classic")
    expect(again.rgb == themed.rgb, "with the style on again, it draws themed as at the start")


# --- disabled controls ----------------------------------------------------------------------


def hold(point, seconds):
    def act(s):
        s.xdotool("mousemove", *point(s), "mousedown", 1)
        time.sleep(seconds)
        s.xdotool("mouseup", 1)
    return act


# A disabled control pressed, clicked or given its shortcut looks and acts as
# before; the pop-up arrow still passes the mouse on, in its own coordinates.
@table("disabled_", [
    ("button_clicked_does_nothing", "Disabled", click_on("Disabled"), []),
    ("button_by_alt_and_letter_does_nothing", "Disabled", lambda s: s.key("alt+d"), []),
    ("arrows_held_do_nothing", "DisabledArrows", hold(lambda s: s.point("DisabledArrows", 6, 5), 0.6), []),
    ("triangle_clicked_does_nothing", "LeftTriangle", click_on("LeftTriangle"), []),
    ("popup_arrow_clicked_gives_its_mouse_down", "DisabledPopupArrow",
     lambda s: s.click(*s.point("DisabledPopupArrow", 3, 4)), ["DisabledPopupArrow MouseDown(3, 4)"]),
])
def disabled(s, name, act, expected):
    s.move(*s.point(name))  # any hover look is in the picture before as after
    settle(s, 0.4)
    before = s.crop(name)
    since = s.mark()
    act(s)
    barrier(s)
    s.move(*s.point(name))
    settle(s, 0.4)
    events = [e for e in texts(s.events(since)) if not e.startswith(("EmptyWell", "accelerator", "focus"))]
    expect(events == expected, "what the disabled control did", *events)
    expect(looks_as(lambda: s.crop(name), before).rgb == before.rgb, "it looks as before")


# --- the small controls -------------------------------------------------------------------


# Holding a half of a stepper: its event at the press, nothing more for the
# delay, then repeats, and nothing after the release.
@table("holding_", [
    ("little_arrows_up_for_a_second_repeats_up_after_the_delay", "LittleArrows", "Up", 5),
    ("up_down_arrows_down_for_a_second_repeats_down_after_the_delay", "UpDownArrows", "Down", 17),
])
def holding(s, name, event, y):
    since = s.mark()
    x, y = s.point(name, 6, y)
    s.xdotool("mousemove", x, y, "mousedown", 1)
    wait_text(s, since, "%s %s" % (name, event))
    time.sleep(1.0)
    s.xdotool("mouseup", 1)
    settle(s, 0.3)
    steps = [e for e in s.events(since) if e.text.startswith("%s %s" % (name, event))]
    settle(s, 0.2)
    later = lines_of(s, since, name)
    gaps = [b.t - a.t for a, b in zip(steps, steps[1:])]
    expect(len(steps) >= 5, "several %s events in one second" % event, *steps)
    # The repeat starts a little over 0.4 s after the press (25 ticks of 16 ms).
    expect(384 <= gaps[0] <= 600, "the first repeat waits for the delay", gaps)
    expect(all(g >= 15 for g in gaps[1:]), "repeats are never closer than 15 ms", gaps)
    numbers = [int(e.text.split()[2][len("number="):]) for e in steps]
    step = 1 if event == "Up" else -1
    expect(numbers == [numbers[0] + step * i for i in range(len(numbers))], "the number shows every step", numbers)
    expect(len(later) == len(steps), "nothing fires after the release, and nothing else", later)


@case
def dragging_from_the_pressed_half_to_the_other_fires_nothing_more(s):
    since = s.mark()
    x, y = s.point("UpDownArrows", 6, 5)
    s.xdotool("mousemove", x, y, "mousedown", 1)
    wait_text(s, since, "UpDownArrows Up")
    s.move(*s.point("UpDownArrows", 6, 17))
    time.sleep(0.8)  # past the repeat delay, over the other half
    s.xdotool("mouseup", 1)
    barrier(s)
    events = [e.split()[1] for e in lines_of(s, since, "UpDownArrows")]
    expect(events == ["Up"], "one Up at the press, nothing over the lower half", *events)


def key_on_triangle(key):
    return lambda s: (focus(s, "Triangle"), s.key(key))


# The triangle opens and closes again, the placard showing and hiding with it.
@table("triangle_opens_and_closes_the_placard_by_", [
    ("click", click_on("Triangle")),
    ("space", key_on_triangle("space")),
    ("return", key_on_triangle("Return")),
])
def triangle(s, act):
    l, t, r, b = s.bounds("Placard")
    hidden = s.shot().crop(l, t, r - l, b - t)
    expect(len(hidden.colours()) == 1, "hidden: background only")
    for value, placard in ((1, "Placard shown"), (0, "Placard hidden")):
        since = s.mark()
        act(s)
        wait_text(s, since, placard)
        settle(s)
        events = lines_of(s, since, "Triangle")
        expect(events == ["Triangle Action Value=%d" % value], "the triangle's Action", *events)
        now = s.shot().crop(l, t, r - l, b - t)
        if value:
            expect(now.pixel(0, 0) == (0, 0, 0) and now.pixel(r - l - 1, b - t - 1) == (0, 0, 0),
                   "shown: the placard's black frame at its bounds", now.pixel(0, 0))
            expect(now.pixel(5, 5) != (0, 0, 0) and now.pixel(5, 5) != hidden.pixel(5, 5), "shown: the placard's face")
        else:
            now = looks_as(lambda: s.shot().crop(l, t, r - l, b - t), hidden)
            expect(now.rgb == hidden.rgb, "hidden again: the background as before")


@case
def busy_indicators_turn_while_the_playground_is_idle(s):
    # A step every two ticks of 1/60 s: the ring goes round in about 0.27 s, so
    # the samples come at uneven intervals, never a whole turn apart.
    darkest = (106, 104, 100)
    for name in ("ChasingArrows", "ProgressWheel"):
        frames = []
        for pause in (0.01, 0.03, 0.05, 0.02, 0.07, 0.04, 0.06, 0):
            shot = s.crop(name, s.shot(popups=False))
            frames.append(tuple((x, y) for y in range(16) for x in range(16) if shot.pixel(x, y) == darkest))
            time.sleep(pause)
        expect(all(len(f) == 12 for f in frames), name + ": each frame has one darkest dot", [len(f) for f in frames])
        expect(len(set(frames)) >= 3, name + ": the darkest dot moves around the ring", len(set(frames)))


# Each well, arrow and placard passes a click to its own events, in its own
# coordinates; the placard's user code takes the press, so its drags and the
# release follow. The separators have no events.
@case
def clicks_on_wells_arrows_and_placards_reach_their_events_in_their_own_coordinates(s):
    clicks = [("ImageWell", 5, 6), ("EmptyWell", 30, 20)] + [("PopupArrow%d" % f, 2, 3) for f in range(8)]
    for name, x, y in clicks + [("PressedPlacard", 10, 12), ("DisabledPlacard", 50, 30)]:
        since = s.mark()
        s.click(*s.point(name, x, y))
        last = "%s %s(%d, %d)" % (name, "MouseUp" if "Placard" in name else "MouseDown", x, y)
        wait_text(s, since, last)
        settle(s, 0.1)
        events = lines_of(s, since, name)
        drags = events[1:-1] if "Placard" in name else []
        expect(events[0] == "%s MouseDown(%d, %d)" % (name, x, y) and events[-1] == last, name, *events)
        expect(all(e == "%s MouseDrag(%d, %d)" % (name, x, y) for e in drags), name + ": drags where held", *events)
    since = s.mark()
    for name in ("Separator", "VerticalSeparator"):
        s.click(*s.point(name))
    barrier(s)
    expect(not [e for e in texts(s.events(since)) if "Separator" in e], "the separators fire nothing",
           *s.events(since))


# --- long sessions and failures ---------------------------------------------------------------


@case(tour=False, timeout=600)
def every_control_in_turn_in_both_styles_re_created_in_one_session(s):
    rounds = ["themed", "classic", "themed", "classic"]
    for number, style in enumerate(rounds):
        if number:
            since = s.mark()
            s.key("alt+v")
            wait_text(s, since, "style off" if style == "classic" else "style on")
            settle(s, 0.5)
        for name, fn, themed_only in TOUR:
            if themed_only and style != "themed":
                continue
            try:
                fn(s)
            except AssertionError as e:
                raise AssertionError("round %d (%s), %s: %s" % (number + 1, style, name, e)) from None


@case(tour=False)
def a_playground_killed_mid_session_is_reported_with_the_reason(s):
    os.kill(s.wine.pid, signal.SIGKILL)
    s.wine.wait()
    problem = s.failure() or ""
    expect("killed by signal 9" in problem and "without its window closing" in problem, "the reason named", problem)
    s.start()  # a fresh playground, for the ending every case has


def run(build, name):
    out = os.path.join(build, "e2e")
    os.makedirs(out, exist_ok=True)
    # Cases run side by side: each on an Xvfb and in a Wine prefix of its own.
    s = Session(build, os.path.join(out, name + ".log"), prefix=private_prefix(build))
    started = time.monotonic()
    try:
        s.start()
        CASES[name](s)
        ending = s.close()
        expect(ending == ["shutdown clean"], "the playground ends by its window closing, clean and silent", *ending)
        print("[  PASSED  ] %s (%.1f s)" % (name, time.monotonic() - started))
        return True
    except Exception:
        print("[  FAILED  ] %s (%.1f s)" % (name, time.monotonic() - started))
        traceback.print_exc(file=sys.stdout)
        try:
            if s.running():
                s.shot().write_png(os.path.join(out, name + ".png"))
                print("screenshot: %s" % os.path.join(out, name + ".png"))
            print("log: %s; stderr: %s" % (s.log_path, s.stderr_path))
        except Exception:
            pass
        return False
    finally:
        s.stop()


def main(argv):
    if argv[1:] == ["--list"]:
        print("\n".join("%s %d" % (name, TIMEOUTS[name]) for name in CASES))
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

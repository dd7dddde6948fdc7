"""End-to-end tests of the playground's designer, run like e2e.py's cases (a
fresh playground on the suite's own Xvfb for each, driven with xdotool, closed
with Alt+F4, its changes let go when it asks, and checked to shut down clean):
the palette, placing, moving and resizing, the property inspector against the
gallery's pictures, methods, refusals, forms saved and opened again through
the file dialogs, undo and redo, the question before unsaved work is closed,
the selection of several controls and what is done with it.

    python3 designer.py BUILD CASE...   # runs the cases; exit status 0 when all pass
    python3 designer.py --list          # the case names
"""
import json
import os
import re
import subprocess
import sys
import time

from PIL import Image

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
import screenshot  # noqa: E402  (tools/playground, on the path e2e set)

# This file's cases only: e2e.py lists and runs its own.
e2e.CASES.clear()
expect, wait_text, settle, looks_as = e2e.expect, e2e.wait_text, e2e.settle, e2e.looks_as


def case(fn):
    """A case that ends by closing the window as e2e.py's do; when the
    playground asks about unsaved changes, they are let go."""
    def run(s):
        fn(s)
        discard(s)
    run.__name__ = fn.__name__
    return e2e.case(run, name=fn.__name__)


def discard(s):
    if not s.running():
        return
    lines = len(s.lines())
    s.key("alt+F4")
    deadline = time.monotonic() + 10
    while s.running() and time.monotonic() < deadline:
        if any(l.startswith("asking to save") for l in s.lines()[lines:]):
            s.key("n")
            break
        time.sleep(0.05)
    s.wait_end()

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
BACKGROUND = (255, 255, 255)  # the window colour of Wine's default scheme



_palette = []


def palette(s):
    """Every class in the order the DLL registers it, with the default size of its record, as the
    stand-in host reads them from the DLL (the gallery's --classes, in the session's prefix)."""
    if not _palette:
        out = subprocess.run(["wine", os.path.join(s.build, "tools", "gallery.exe"), "--classes"], env=s.env,
                             capture_output=True, text=True, timeout=60, check=True).stdout
        for line in out.splitlines():
            name, width, height = line.split()
            _palette.append((name, int(width), int(height)))
    return _palette


# --- driving the designer -------------------------------------------------------------------


def reread(s):
    """The layout again: the designer writes a control's place when it changes."""
    s._read_layout()


def design(s, timeout=5):
    """Design mode, once the form shows it: the size grip (a grey frame at the
    form's corner) is painted some time after the note of the mode, and a
    picture taken before it would not be the form's."""
    since = s.mark()
    s.key("F5")
    wait_text(s, since, "design mode")
    reread(s)
    _, l, t, _, _ = s.places["FormGrip"]
    deadline = time.monotonic() + timeout
    while s.shot().pixel(s.origin[0] + l, s.origin[1] + t) != (128, 128, 128):
        expect(time.monotonic() < deadline, "the form's size grip shows in design mode")
        time.sleep(0.05)


def form_point(s, x, y):
    """A point of the form on the screen, (x, y) from its corner."""
    return s.point("Form", x, y)


def place(s, cls, x, y):
    """Places a control of a class from the palette at (x, y) on the form; its name."""
    since, lines = s.mark(), len(s.lines())
    s.click(*s.point("Palette." + cls))
    s.wait_for(lambda ls: "tool " + cls in ls[lines:], 5, "the palette's tool", raw=True)
    s.click(*form_point(s, x, y))
    name = wait_text(s, since, "placed ")[-1].text.split()[1]
    s.wait_for(lambda ls: "inspector " + name in ls[lines:], 5, "the inspector", raw=True)
    reread(s)
    return name


def select(s, name):
    """Selects a control by a click a quarter across it: away from its middle,
    where a drag that follows begins (two clicks in one place are a double
    click, which edits the name), and from the handles of a selected neighbour."""
    since = len(s.lines())
    _, l, t, r, b = s.places[name]
    s.click(*s.point(name, (r - l) // 4, (b - t) // 2))
    s.wait_for(lambda ls: "selected " + name in ls[since:], 5, "the selection of " + name, raw=True)
    s.wait_for(lambda ls: "inspector " + name in ls[since:], 5, "the inspector", raw=True)
    reread(s)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def file_dialog(s, lines, path):
    """Types a path into the file dialog the playground opened and takes it."""
    s.wait_for(lambda ls: any(l.startswith("dialog ") for l in ls[lines:]), 5, "the file dialog", raw=True)
    settle(s, 1.0)  # the dialog opens and takes the focus
    s.xdotool("type", "--delay", 10, "--", windows_path(path))
    s.key("Return")
    s.wait_for(lambda ls: any(l.startswith("dialog chose") for l in ls[lines:]), 10, "the path taken", raw=True)


def open_form(s, path, expected="opened"):
    """Opens a form file through Open... and its dialog; the log line."""
    since, lines = s.mark(), len(s.lines())
    s.click(*s.point("OpenButton"))
    file_dialog(s, lines, path)
    line = wait_text(s, since, expected)[-1].text
    reread(s)
    return line


def save_as(s, path):
    since, lines = s.mark(), len(s.lines())
    s.click(*s.point("SaveAsButton"))
    file_dialog(s, lines, path)
    wait_text(s, since, "saved ")


def title(s):
    return [l for l in s.lines() if l.startswith("title ")][-1][len("title "):]


def type_into(s, field, text):
    s.click(*s.point(field))
    s.key("End", "shift+Home")
    if text:
        s.xdotool("type", "--delay", 20, "--", text)
    else:
        s.key("Delete")


def set_field(s, name, prop, text, outcome="set"):
    """Types a value into the inspector's field and presses Return; the log line."""
    since = s.mark()
    type_into(s, "Inspector." + prop, text)
    s.key("Return")
    prefix = "%s %s.%s" % (outcome, name, prop)
    return [e.text for e in wait_text(s, since, prefix) if e.text.startswith(prefix)][-1]


def choose(s, name, prop, index):
    """Chooses an entry of the inspector's drop-down with the keys."""
    since = s.mark()
    s.click(*s.point("Inspector." + prop))
    settle(s, 0.2)
    s.key("Home", *(["Down"] * index), "Return")
    return [e.text for e in wait_text(s, since, "set %s.%s" % (name, prop))][-1]


def check(s, name, prop):
    since = s.mark()
    s.click(*s.point("Inspector." + prop))
    return [e.text for e in wait_text(s, since, "set %s.%s" % (name, prop))][-1]


def call(s, name, method, *args, assign=False):
    """Fills a method's argument fields and presses its button; the log line."""
    row = ("Assign." if assign else "Method.") + method
    fields = [k for k in s.places if k.startswith(row + ".") and not k.endswith((".Call", ".Set"))]
    fields.sort(key=lambda k: s.places[k][1])  # left to right
    for field, value in zip(fields, args):
        type_into(s, field, str(value))
    since = s.mark()
    s.click(*s.point(row + (".Set" if assign else ".Call")))
    return wait_text(s, since, "called %s.%s(" % (name, method))


def form_shot(s, turning=()):
    """The form's pixels; the busy indicators named in `turning` blanked, as
    their frame tells how long they ran, not what the form holds."""
    l, t, r, b = s.places["Form"][1:]
    shot = s.shot().crop(s.origin[0] + l, s.origin[1] + t, r - l, b - t)
    for name in turning:
        _, cl, ct, cr, cb = s.places[name]
        shot.fill(cl - l, ct - t, cr - cl, cb - ct)
    return shot


def difference(a, b):
    """Where two shots of the same size first differ, or None."""
    return a.difference(b)


def gallery_picture(name, width_drawn):
    """A docs picture of the gallery at its real size, without its margin of
    background: the docs pictures are cells with 3 pixels around, enlarged
    twice, or four times for the small controls; the scale follows from the
    width of the control it is compared with."""
    picture = screenshot.read_png(os.path.join(ROOT, "docs", "images", name + ".png"))
    margin = 3
    scale = max(1, picture.width // (width_drawn + 2 * margin))
    w, h = picture.width // scale - 2 * margin, picture.height // scale - 2 * margin
    # Each pixel of the cell is the top-left pixel of a scale x scale block of
    # the picture (the box is shifted by half a block, as Image.NEAREST takes
    # the pixel at each block's middle).
    left = margin * scale - scale // 2
    box = (left, left, left + w * scale, left + h * scale)
    return screenshot.Shot(picture.image.resize((w, h), Image.NEAREST, box=box))


def first_difference(shot, picture):
    found = shot.difference(picture)
    return found and found.replace("first at", "first difference from the gallery's picture at")


# --- the cases ----------------------------------------------------------------------------------


@case
def palette_lists_every_class_in_registration_order_and_places_each_at_its_default_size(s):
    listed = sorted((v[2], k[len("Palette."):]) for k, v in s.places.items() if k.startswith("Palette."))
    expect([name for _, name in listed] == [c for c, _, _ in palette(s)], "the palette's order", listed)
    design(s)
    for k, (cls, width, height) in enumerate(palette(s)):
        x, y = 412 + (k % 2) * 74, 40 + (k // 2) * 80
        before = set(s.places)
        name = place(s, cls, x, y)
        expect(name.startswith(cls) and name not in before, "a new control is named after its class", name)
        _, left, top, right, bottom = s.places[name]
        fl, ft = s.places["Form"][1:3]
        expect((left - fl, top - ft, right - left, bottom - top) == (x, y, width, height),
               "%s placed where clicked at its record's size" % cls, (left - fl, top - ft, right - left, bottom - top))
        # A busy machine may paint the new control later than its placing.
        deadline = time.monotonic() + 3
        while len(s.crop(name).colours()) <= 1 and time.monotonic() < deadline:
            time.sleep(0.1)
        expect(len(s.crop(name).colours()) > 1, "%s draws on the form" % cls)


# Each property type set in the inspector, with the style off: the control
# then draws exactly as the gallery's cell of the same state.
PROPERTY_CASES = [
    # class, where, steps (kind, property, value), gallery picture
    ("DisclosureTriangle", (420, 40), [("check", "Value", None)], "disclosuretriangle-open-classic"),
    ("PopupArrow", (470, 40), [("choose", "Facing", 3)], "popuparrow-3-down-classic"),
    ("BevelButton", (420, 80), [("field", "Width", "76"), ("field", "Height", "26"), ("field", "Caption", "OK"),
                                ("field", "TextFont", "System"), ("choose", "Bevel", 2)], "bevelbutton-bevel-2-classic"),
    ("BevelButton", (420, 130), [("field", "Width", "90"), ("field", "Height", "26"),
                                 ("field", "Caption", "Caption"), ("field", "TextFont", "System"),
                                 ("choose", "Bevel", 1), ("choose", "CaptionAlign", 0),
                                 ("field", "CaptionDelta", "6")], "bevelbutton-captionalign-0-left-classic"),
    ("ImageWell", (420, 180), [("field", "Width", "48"), ("field", "Height", "48"), ("choose", "Image", 4)],
     "imagewell-picture-centred-classic"),
]


@case
def inspector_sets_each_type_and_the_control_draws_as_the_gallery_does(s):
    since = s.mark()
    s.click(*s.point("StyleBox", 8, 10))
    wait_text(s, since, "style off")
    design(s)
    for cls, (x, y), steps, picture in PROPERTY_CASES:
        name = place(s, cls, x, y)
        for kind, prop, value in steps:
            if kind == "check":
                check(s, name, prop)
            elif kind == "choose":
                choose(s, name, prop, value)
            elif prop in ("Width", "Height"):
                since = s.mark()
                type_into(s, "Inspector." + prop, value)
                s.key("Return")
                wait_text(s, since, "resized " + name)
            else:
                set_field(s, name, prop, value)
        reread(s)
        settle(s, 0.3)
        drawn = s.crop(name)
        difference = first_difference(drawn, gallery_picture(picture, drawn.width))
        expect(difference is None, "%s after %s draws as %s" % (cls, [st[1] for st in steps], picture), difference)


@case
def rows_added_through_the_methods_are_chosen_from_the_menu_in_run_mode(s):
    design(s)
    name = place(s, "BevelButton", 420, 60)
    choose(s, name, "HasMenu", 1)
    for row in ("Alpha", "Beta"):
        call(s, name, "AddRow", row)
    events = [e.text for e in call(s, name, "List", 1)]
    expect(events[-1] == 'called %s.List(1) returns "Beta"' % name, "List reads a row back", *events)
    events = [e.text for e in call(s, name, "List", 5)]
    expect(events[-2:] == ["exception OutOfBoundsException", "called %s.List(5) returns (none)" % name],
           "a row past the end raises the host's exception, and the playground goes on", *events)
    since = s.mark()
    s.key("F5")
    wait_text(s, since, "run mode")
    s.click(*s.point(name))
    wait_text(s, since, name + " MouseDown")
    settle(s, 0.5)
    s.key("Down", "Down", "Return")
    events = [e.text for e in wait_text(s, since, name + " Action")]
    expect(events[-1] == name + " Action Value=0 MenuValue=1", "the second row is chosen", *events)


@case
def moved_and_resized_control_redraws_at_its_new_bounds_and_nothing_stays_behind(s):
    design(s)
    before = s.crop("Push")
    old = s.bounds("Push")
    since = s.mark()
    select(s, "Push")
    expect(not [e for e in s.events(since) if e.text.startswith("Push ")],
           "in design mode the control hears nothing of the mouse", *s.events(since))
    # Move: press inside, drag by (+420, +300) on the form in steps, release.
    x, y = s.point("Push")
    s.xdotool("mousemove", x, y, "mousedown", 1)
    for k in range(1, 5):
        s.move(x + 105 * k, y + 82 * k)
        settle(s, 0.05)
    s.xdotool("mouseup", 1)
    wait_text(s, since, "moved Push to 432, 354")
    reread(s)
    settle(s, 0.3)
    shot = s.shot()
    l, t, r, b = old
    behind = shot.crop(l, t, r - l, b - t)
    expect(behind.colours() == {BACKGROUND},
           "the old place shows the form's background only")
    moved = s.crop("Push", shot)
    expect(moved.rgb == before.rgb, "at its new place the button looks as before")
    # Resize: the bottom-right handle (just outside the corner) by (+20, +10).
    l, t, r, b = s.bounds("Push")
    since = s.mark()
    s.xdotool("mousemove", r + 2, b + 2, "mousedown", 1)
    s.move(r + 12, b + 7)
    settle(s, 0.05)
    s.move(r + 22, b + 12)
    settle(s, 0.05)
    s.xdotool("mouseup", 1)
    wait_text(s, since, "resized Push to 104 x 36")
    reread(s)
    settle(s, 0.3)
    resized = s.crop("Push")
    expect((resized.width, resized.height) == (104, 36), "the host's bounds are the new size")
    expect(any(resized.pixel(103, y) != BACKGROUND for y in range(36)) and
           any(resized.pixel(x, 35) != BACKGROUND for x in range(104)), "the button draws out to its new edges")
    # Delete: closing and destroy; the place shows the background again.
    since = s.mark()
    s.key("Delete")
    wait_text(s, since, "deleted Push")
    settle(s, 0.3)
    l, t, r, b = s.bounds("Push")
    gone = s.shot().crop(l, t, r - l, b - t)
    expect(gone.colours() == {BACKGROUND},
           "a deleted control leaves the background")


# Values the inspector refuses, and values the plugin keeps otherwise.
BAD_INPUT = [("CaptionDelta", "12a", "not a whole number"), ("CaptionDelta", "4294967296", "outside 32 bits"),
             ("IconDX", "", "not a whole number"), ("TextSize", "-2147483649", "outside 32 bits")]
NORMALISED = [("MenuValue", "70000", "4464"), ("MenuValue", "-32769", "32767")]


@case
def inspector_refuses_bad_input_beside_the_field_and_reads_back_what_the_plugin_keeps(s):
    design(s)
    select(s, "Toggle")
    before = s.crop("Toggle")
    for prop, typed, problem in BAD_INPUT:
        line = set_field(s, "Toggle", prop, typed, outcome="refused")
        expect(line == 'refused Toggle.%s = "%s": %s' % (prop, typed, problem), "refused", line)
    settle(s, 0.2)
    expect(looks_as(lambda: s.crop("Toggle"), before).rgb == before.rgb, "a refused value changes nothing")
    for prop, typed, reads in NORMALISED:
        line = set_field(s, "Toggle", prop, typed)
        expect(line == "set Toggle.%s = %s (reads %s)" % (prop, typed, reads), "read back as the plugin keeps it",
               line)
    # Bevel 3 is drawn as Bevel 0 and reads 0 after the redraw.
    line = choose(s, "Toggle", "Bevel", 3)
    expect(line == "set Toggle.Bevel = 3 (reads 0)", "Bevel 3 reads 0", line)


@case
def drop_downs_show_each_value_by_its_name_and_log_one_change(s):
    design(s)
    select(s, "Toggle")
    entries = {}
    for line in s.lines():
        if line.startswith("entries Inspector."):
            _, name, listed = line.split(" ", 2)
            entries[name[len("Inspector."):]] = listed.split("|")
    expect(entries.get("CaptionAlign") == ["0: Left", "1: Right", "2: Left, as 0", "3: Centred"],
           "CaptionAlign's values by name", entries.get("CaptionAlign"))
    expect(entries.get("ButtonType") == ["0: Push", "1: Toggle", "2: Sticky"], "ButtonType's values by name",
           entries.get("ButtonType"))
    raw = [(p, e) for p, listed in entries.items() for e in listed if "=#" in e]
    expect(not raw, "no drop-down shows a host text's number", raw)
    since = s.mark()
    line = choose(s, "Toggle", "HasMenu", 1)
    expect(line == "set Toggle.HasMenu = 1", "the change", line)
    settle(s, 0.5)
    sets = [e.text for e in s.events(since) if e.text.startswith("set Toggle.HasMenu")]
    expect(len(sets) == 1, "one log line for one change", sets)


@case
def a_refused_value_stays_in_its_field_to_be_mended(s):
    design(s)
    select(s, "Toggle")
    line = set_field(s, "Toggle", "CaptionDelta", "12a", outcome="refused")
    expect(line == 'refused Toggle.CaptionDelta = "12a": not a whole number', "refused", line)
    # What was typed is still there: one BackSpace mends it.
    since = s.mark()
    s.key("End", "BackSpace", "Return")
    line = [e.text for e in wait_text(s, since, "set Toggle.CaptionDelta")][-1]
    expect(line == "set Toggle.CaptionDelta = 12", "the mended value is set", line)


@case
def ctrl_a_selects_the_whole_field(s):
    design(s)
    select(s, "Toggle")
    s.click(*s.point("Inspector.Caption"))
    since = s.mark()
    s.key("ctrl+a")
    s.xdotool("type", "--delay", 20, "--", "Hello")
    s.key("Return")
    line = [e.text for e in wait_text(s, since, "set Toggle.Caption")][-1]
    expect(line == 'set Toggle.Caption = "Hello"', "the typed text replaced the whole caption", line)


def log_text_rows(s, shot):
    """The rows of the log pane that hold text (dark pixels), in the pane."""
    l, t, r, b = s.bounds("Log")
    pane = shot.crop(l + 3, t + 3, r - l - 24, b - t - 6)
    return [y for y in range(pane.height)
            if any(sum(pane.pixel(x, y)) < 300 for x in range(pane.width))]


def pasted_into_caption(s):
    """Pastes the clipboard into Toggle's caption and sets it; the caption."""
    s.click(*s.point("Inspector.Caption"))
    since = s.mark()
    s.key("ctrl+a", "ctrl+v", "Return")
    line = [e.text for e in wait_text(s, since, "set Toggle.Caption")][-1]
    return line[len('set Toggle.Caption = "'):-1]


@case
def the_log_wraps_long_lines_inside_itself_and_copies(s):
    design(s)
    select(s, "Toggle")
    rows = len(log_text_rows(s, s.shot()))
    long_text = "x" * 150 + " " + "y" * 150
    set_field(s, "Toggle", "CaptionDelta", long_text, outcome="refused")
    settle(s, 0.5)
    shot = s.shot()
    # The log line is wider than the pane: it takes more than one row of it.
    expect(len(log_text_rows(s, shot)) - rows > 2 * 8, "the long line wraps onto further rows")
    # Nothing of it is drawn beside the pane, between it and the inspector.
    l, t, r, b = s.bounds("Log")
    beside = [(x, y) for x in range(r + 1, r + 6) for y in range(t, b) if shot.pixel(x, y) != BACKGROUND]
    expect(not beside, "the log paints only inside itself", beside[:3])
    # Copy with nothing selected copies the whole log; Ctrl+A and Ctrl+C copy
    # it as well. A one-line field takes its first line.
    first = next(ln for ln in s.lines() if re.match(r"\d+ t=\d+ opened ", ln))
    s.click(*s.point("Log"))
    s.click(*s.point("Log.Copy"))
    settle(s, 0.3)
    caption = pasted_into_caption(s)
    expect(caption == first, "Copy copied the log", caption, first)
    s.click(*s.point("Log"))
    s.key("ctrl+a", "ctrl+c")
    settle(s, 0.3)
    s.click(*s.point("Inspector.Caption"))
    s.key("ctrl+a", "Delete", "Return")
    caption = pasted_into_caption(s)
    expect(caption == first, "Ctrl+C copied the log", caption, first)


BAD_FORMS = [
    ("not-json", '{\n  "controls": [\n    {"name": "A",, "class": "Separator"}\n  ]\n}\n',
     "line 3: expected a name in quotes, found ','"),
    ("unknown-class", '{\n  "controls": [\n    {"name": "A", "class": "Knob", "bounds": [0, 0, 9, 9]}\n  ]\n}\n',
     'line 3: unknown class "Knob"'),
    ("unknown-property",
     '{\n  "controls": [\n    {"name": "A", "class": "Separator", "bounds": [0, 0, 9, 9],\n'
     '     "properties": {"Colour": 1}}\n  ]\n}\n', 'line 4: Separator has no property "Colour"'),
    ("wrong-type",
     '{\n  "controls": [\n    {"name": "A", "class": "PopupArrow", "bounds": [0, 0, 9, 9],\n'
     '     "properties": {"Facing": true}}\n  ]\n}\n', "line 4: Facing is an Integer"),
    ("off-the-form", '{\n  "controls": [\n    {"name": "A", "class": "Separator",\n     "bounds": [3000, 3000, 9, 9]}\n'
     '  ]\n}\n', "line 4: a control must lie on the form"),
]


@case
def refused_form_files_name_the_line_and_the_problem_and_change_nothing(s):
    out = os.path.join(s.build, "e2e")
    design(s)  # nothing turns, so the form's pixels hold still
    before = form_shot(s)
    for name, text, problem in BAD_FORMS:
        path = os.path.join(out, "bad-%s.form.json" % name)
        with open(path, "w") as f:
            f.write(text)
        line = open_form(s, path, "refused form")
        expect(line.startswith("refused form %s: %s" % (windows_path(path), problem)),
               "the refusal names the line and the problem", line)
    settle(s, 0.3)
    after = looks_as(lambda: form_shot(s), before)  # the dialog's place may be repainted late
    expect(after.rgb == before.rgb, "the form is as it was", difference(after, before))
    # The form still runs: a click on a button acts.
    since = s.mark()
    s.key("F5")
    wait_text(s, since, "run mode")
    s.click(*s.point("Push"))
    wait_text(s, since, "Push Action")


@case
def saved_form_opens_again_as_it_was_saved(s):
    design(s)
    select(s, "Toggle")
    set_field(s, "Toggle", "Caption", "&Flip")
    choose(s, "Toggle", "Bevel", 2)
    name = place(s, "ImageWell", 440, 60)
    choose(s, name, "Image", 2)
    select(s, "Menu")
    call(s, "Menu", "AddRow", "Huge")
    s.click(*form_point(s, 550, 300))  # nothing there: nothing selected
    settle(s, 0.3)
    turning = ("ChasingArrows", "ProgressWheel")
    saved = form_shot(s, turning)
    path = os.path.join(s.build, "e2e", "saved.form.json")
    again = os.path.join(s.build, "e2e", "saved-again.form.json")
    for p in (path, again):
        if os.path.exists(p):
            os.remove(p)
    save_as(s, path)
    # The sample again, then the saved form.
    open_form(s, os.path.join(ROOT, "tools", "playground", "sample.form.json"))
    settle(s, 0.3)
    expect(form_shot(s, turning).rgb != saved.rgb, "the sample looks different")
    open_form(s, path)
    settle(s, 0.3)
    reopened = looks_as(lambda: form_shot(s, turning), saved)
    expect(reopened.rgb == saved.rgb, "the saved form looks as it did", difference(reopened, saved))
    save_as(s, again)
    expect(open(path).read() == open(again).read(), "saved again, the file is the same")
    # The added row is in the menu: F5, open it, choose the last row.
    since = s.mark()
    s.key("F5")
    wait_text(s, since, "run mode")
    reread(s)
    s.click(*s.point("Menu"))
    wait_text(s, since, "Menu MouseDown")
    settle(s, 0.5)
    s.key("Up", "Return")
    events = [e.text for e in wait_text(s, since, "Menu Action")]
    expect(events[-1] == "Menu Action Value=0 MenuValue=4", "the row added before saving is the last", *events)


# --- keeping the work, and the comforts of a form designer -------------------------------------


TURNING = ("ChasingArrows", "ProgressWheel")


def blank(s):
    """Clicks where the form is empty: nothing selected, the keys to the form."""
    since = s.mark()
    s.click(*form_point(s, 550, 300))
    settle(s, 0.3)
    return since


def form_bounds(s, name):
    """A control's left, top, width and height on the form, from the layout."""
    reread(s)
    _, l, t, r, b = s.places[name]
    fl, ft = s.places["Form"][1:3]
    return (l - fl, t - ft, r - l, b - t)


def drag(s, x, y, dx, dy, steps=2):
    """Presses at (x, y), moves by (dx, dy) in even steps and releases."""
    s.xdotool("mousemove", x, y, "mousedown", 1)
    for k in range(1, steps + 1):
        s.move(x + dx * k // steps, y + dy * k // steps)
        settle(s, 0.05)
    s.xdotool("mouseup", 1)


def keys_logged(s, text, *keys):
    since = s.mark()
    s.key(*keys)
    return [e.text for e in wait_text(s, since, text)]


def selected_names(s, since_lines):
    s.wait_for(lambda ls: any(l.startswith("selected") for l in ls[since_lines:]), 5, "a selection", raw=True)
    return set([l for l in s.lines()[since_lines:] if l.startswith("selected")][-1].split()[1:])


def context(s, name_or_point, *keys):
    """Opens the context menu with the right button and picks with its letters."""
    point = s.point(name_or_point) if isinstance(name_or_point, str) else name_or_point
    lines = len(s.lines())
    s.xdotool("mousemove", *point, "click", 3)
    s.wait_for(lambda ls: "context menu" in ls[lines:], 5, "the context menu", raw=True)
    settle(s, 0.4)
    s.key(*keys)
    settle(s, 0.3)


@case
def undo_and_redo_step_back_and_forth_through_place_move_property_and_delete(s):
    # Undo places the form anew: the busy indicators start again from their first frame.
    design(s)
    blank(s)
    shots = [form_shot(s, TURNING)]
    name = place(s, "BevelButton", 420, 300)
    blank(s)
    shots.append(form_shot(s, TURNING))
    x, y = s.point(name)
    since = s.mark()
    drag(s, x, y, 40, 20)
    wait_text(s, since, "moved %s to 460, 320" % name)
    reread(s)
    blank(s)
    shots.append(form_shot(s, TURNING))
    select(s, name)
    set_field(s, name, "Caption", "Undo me")
    blank(s)
    shots.append(form_shot(s, TURNING))
    select(s, name)
    keys_logged(s, "deleted " + name, "Delete")
    blank(s)
    shots.append(form_shot(s, TURNING))
    for k in range(1, 5):
        expect(shots[k].rgb != shots[k - 1].rgb, "edit %d changes the form" % k)
    for k in (3, 2, 1, 0):
        keys_logged(s, "undone", "ctrl+z")
        blank(s)
        expect(looks_as(lambda: form_shot(s, TURNING), shots[k]).rgb == shots[k].rgb,
               "undone to the form after edit %d" % k,
               difference(form_shot(s, TURNING), shots[k]))
    for k in (1, 2, 3, 4):
        keys_logged(s, "redone", "ctrl+y")
        blank(s)
        expect(looks_as(lambda: form_shot(s, TURNING), shots[k]).rgb == shots[k].rgb,
               "redone to the form after edit %d" % k,
               difference(form_shot(s, TURNING), shots[k]))
    since = s.mark()
    s.key("ctrl+y")
    settle(s, 0.3)
    expect(not [e for e in s.events(since) if e.text == "redone"], "nothing is left to redo")


@case
def unsaved_changes_are_asked_about_and_the_sample_is_never_written_over(s):
    sample = os.path.join(ROOT, "tools", "playground", "sample.form.json")
    original = open(sample, "rb").read()
    expect(title(s) == "sample.form.json (read-only) - Bevelkit playground", "the sample opens read-only", title(s))
    design(s)
    select(s, "Push")
    lines = len(s.lines())
    keys_logged(s, "moved Push to 20, 26", "ctrl+Right")
    marked = "title sample.form.json* (read-only) - Bevelkit playground"
    s.wait_for(lambda ls: marked in ls[lines:], 5, "the title to mark the change", raw=True)
    # Closing asks; Cancel keeps the window and the work.
    lines = len(s.lines())
    s.key("alt+F4")
    s.wait_for(lambda ls: "asking to save sample.form.json" in ls[lines:], 5, "the question", raw=True)
    settle(s, 0.5)
    s.key("Escape")
    s.wait_for(lambda ls: "answered cancel" in ls[lines:], 5, "Cancel", raw=True)
    settle(s, 0.3)
    expect(s.running() and form_bounds(s, "Push")[:2] == (20, 26), "the work is still open")
    # Opening another form asks too; Cancel opens no dialog.
    lines = len(s.lines())
    s.click(*s.point("OpenButton"))
    s.wait_for(lambda ls: "asking to save sample.form.json" in ls[lines:], 5, "the question on Open", raw=True)
    settle(s, 0.5)
    s.key("Escape")
    s.wait_for(lambda ls: "answered cancel" in ls[lines:], 5, "Cancel", raw=True)
    settle(s, 0.3)
    expect("dialog open" not in s.lines()[lines:], "no file dialog after Cancel")
    # Ctrl+S on the read-only sample asks for a path; the sample stays as it was.
    path = os.path.join(s.build, "e2e", "unsaved.form.json")
    if os.path.exists(path):
        os.remove(path)
    blank(s)
    lines, since = len(s.lines()), s.mark()
    s.key("ctrl+s")
    file_dialog(s, lines, path)
    wait_text(s, since, "saved ")
    expect(open(sample, "rb").read() == original, "the sample is not written over")
    expect(title(s) == "unsaved.form.json - Bevelkit playground", "saved: no marker, no longer read-only", title(s))
    # The next Ctrl+S writes the same file without asking.
    select(s, "Push")
    lines = len(s.lines())
    keys_logged(s, "moved Push to 21, 26", "Right")
    s.wait_for(lambda ls: any(l.startswith("title unsaved.form.json*") for l in ls[lines:]), 5, "the marker again",
               raw=True)
    lines, since = len(s.lines()), s.mark()
    blank(s)
    s.key("ctrl+s")
    wait_text(s, since, "saved ")
    expect(not [l for l in s.lines()[lines:] if l.startswith("dialog")], "no dialog for a form with a path")
    expect('"bounds": [21, 26, 84, 26]' in open(path).read(), "the file holds the move")
    # Saved: closing asks nothing.
    lines = len(s.lines())
    expect(s.close() == ["shutdown clean"], "closed clean")
    expect(not [l for l in s.lines()[lines:] if l.startswith("asking")], "nothing asked for saved work")


@case
def band_and_shift_click_select_several_which_align_size_alike_and_space_evenly(s):
    design(s)
    select(s, "Toggle")
    keys_logged(s, "resized Toggle to 87 x 26", "Down", "Down", "Down", "Down", "shift+Right", "shift+Right",
                "shift+Right")
    settle(s, 0.3)
    expect(form_bounds(s, "Toggle") == (104, 30, 87, 26), "Toggle moved and widened", form_bounds(s, "Toggle"))
    select(s, "Sticky")
    keys_logged(s, "moved Sticky to 220, 26", "ctrl+Right", "ctrl+Right", "ctrl+Right")
    settle(s, 0.3)
    expect(form_bounds(s, "Sticky") == (220, 26, 84, 26), "Sticky moved by the grid", form_bounds(s, "Sticky"))
    blank(s)
    # A band from the empty corner over the first row, short of Menu.
    lines = len(s.lines())
    x0, y0 = form_point(s, 4, 20)
    x1, y1 = form_point(s, 282, 56)
    drag(s, x0, y0, x1 - x0, y1 - y0, 4)
    expect(selected_names(s, lines) == {"Push", "Toggle", "Sticky"}, "the band selects what it touches",
           selected_names(s, lines))
    lines = len(s.lines())
    s.xdotool("keydown", "shift", "mousemove", *s.point("Menu"), "click", 1, "keyup", "shift")
    expect(selected_names(s, lines) == {"Push", "Toggle", "Sticky", "Menu"}, "Shift+click adds",
           selected_names(s, lines))
    lines = len(s.lines())
    s.xdotool("keydown", "ctrl", "mousemove", *s.point("Menu"), "click", 1, "keyup", "ctrl")
    expect(selected_names(s, lines) == {"Push", "Toggle", "Sticky"}, "Ctrl+click takes away",
           selected_names(s, lines))
    # The primary control is the last the band took in placement order: Sticky.
    context(s, "Push", "a", "t")
    expect([form_bounds(s, n)[1] for n in ("Push", "Toggle", "Sticky")] == [26, 26, 26], "aligned to Sticky's top",
           [form_bounds(s, n) for n in ("Push", "Toggle", "Sticky")])
    context(s, "Push", "s", "b")
    expect({form_bounds(s, n)[2:] for n in ("Push", "Toggle", "Sticky")} == {(84, 26)}, "all of Sticky's size",
           [form_bounds(s, n) for n in ("Push", "Toggle", "Sticky")])
    context(s, "Push", "e", "a")
    expect([form_bounds(s, n)[0] for n in ("Push", "Toggle", "Sticky")] == [12, 116, 220],
           "spaced evenly between the outer two", [form_bounds(s, n) for n in ("Push", "Toggle", "Sticky")])
    # The whole selection moves with a drag of one of them.
    x, y = s.point("Toggle")
    since = s.mark()
    drag(s, x, y, 10, 40)
    wait_text(s, since, "moved Sticky to 230, 66")  # the last of the three
    expect([form_bounds(s, n)[:2] for n in ("Push", "Toggle", "Sticky")] == [(22, 66), (126, 66), (230, 66)],
           "moved together", [form_bounds(s, n) for n in ("Push", "Toggle", "Sticky")])


def saved_controls(s, path):
    if os.path.exists(path):
        os.remove(path)
    save_as(s, path)
    return {c["name"]: c for c in json.load(open(path))["controls"]}


def same_but_name_and_place(a, b, dx, dy):
    a, b = dict(a), dict(b)
    left, top, width, height = b.pop("bounds")
    b.pop("name")
    a.pop("name")
    expect(a.pop("bounds") == [left - dx, top - dy, width, height], "placed a grid step further")
    return a == b


@case
def copy_paste_duplicate_and_cut_make_controls_as_the_copied_ones(s):
    out = os.path.join(s.build, "e2e")
    design(s)
    before = saved_controls(s, os.path.join(out, "copied-before.form.json"))
    select(s, "Push")
    keys_logged(s, "copied 1 control(s)", "ctrl+c")
    pasted = keys_logged(s, "pasted ", "ctrl+v")
    expect("pasted BevelButton1 BevelButton at 20, 34" in pasted, "a new name, a grid step further", *pasted)
    select(s, "Toggle")
    duplicated = keys_logged(s, "pasted ", "ctrl+d")
    expect("pasted BevelButton2 BevelButton at 112, 34" in duplicated, "duplicated beside it", *duplicated)
    select(s, "Sticky")
    keys_logged(s, "deleted Sticky", "ctrl+x")
    back = keys_logged(s, "pasted ", "ctrl+v")
    expect("pasted Sticky BevelButton at 204, 34" in back, "a cut control keeps its free name", *back)
    after = saved_controls(s, os.path.join(out, "copied-after.form.json"))
    expect(same_but_name_and_place(before["Push"], after["BevelButton1"], 8, 8), "the copy holds Push's values",
           before["Push"], after["BevelButton1"])
    expect(same_but_name_and_place(before["Toggle"], after["BevelButton2"], 8, 8),
           "the duplicate holds Toggle's values", before["Toggle"], after["BevelButton2"])
    expect(same_but_name_and_place(before["Sticky"], after["Sticky"], 8, 8), "the pasted Sticky is as it was")
    # The pasted copy draws as Push does, once apart from it.
    select(s, "BevelButton1")
    since = s.mark()
    type_into(s, "Inspector.Left", "420")
    type_into(s, "Inspector.Top", "300")
    s.key("Return")
    wait_text(s, since, "moved BevelButton1 to 420, 300")
    blank(s)
    reread(s)
    expect(looks_as(lambda: s.crop("BevelButton1"), s.crop("Push")).rgb == s.crop("Push").rgb,
           "the copy looks as Push")


@case
def arrows_move_and_size_the_selection_and_the_grid_snaps_a_drag(s):
    design(s)
    select(s, "Push")
    keys_logged(s, "moved Push to 20, 26", "ctrl+Right")
    keys_logged(s, "moved Push to 19, 26", "Left")
    keys_logged(s, "resized Push to 84 x 27", "shift+Down")
    keys_logged(s, "resized Push to 92 x 27", "ctrl+shift+Right")
    expect(form_bounds(s, "Push") == (19, 26, 92, 27), "the host's bounds follow", form_bounds(s, "Push"))
    # Snap to grid from the Format menu, by its letters.
    lines = len(s.lines())
    s.key("alt+o")
    settle(s, 0.4)
    s.key("g")
    s.wait_for(lambda ls: "snap on" in ls[lines:], 5, "the grid", raw=True)
    x, y = s.point("Push")
    since = s.mark()
    drag(s, x, y, 13, 10)
    wait_text(s, since, "moved Push to 32, 40")


@case
def bring_to_front_and_send_to_back_decide_which_control_is_drawn_and_found_on_top(s):
    design(s)
    placard = place(s, "Placard", 400, 300)
    blank(s)
    reread(s)
    alone = s.crop(placard)
    well = place(s, "ImageWell", 420, 320)
    blank(s)
    both, only = form_point(s, 430, 330), form_point(s, 404, 304)
    lines = len(s.lines())
    s.click(*both)
    expect(selected_names(s, lines) == {well}, "the well placed last is on top")
    lines = len(s.lines())
    s.click(*only)
    expect(selected_names(s, lines) == {placard}, "the placard where the well is not")
    context(s, only, "f")
    wait_text(s, 0, "brought to front")
    blank(s)
    expect(looks_as(lambda: s.crop(placard), alone).rgb == alone.rgb, "the placard is drawn over the well")
    lines = len(s.lines())
    s.click(*both)
    expect(selected_names(s, lines) == {placard}, "the placard is found first")
    context(s, both, "k")
    wait_text(s, 0, "sent to back")
    lines = len(s.lines())
    s.click(*both)
    expect(selected_names(s, lines) == {well}, "the well is on top again")


@case
def bounds_off_the_form_are_refused_and_a_drag_stops_at_its_edge(s):
    design(s)
    select(s, "Push")
    since = s.mark()
    type_into(s, "Inspector.Width", "5000")
    s.key("Return")
    line = [e.text for e in wait_text(s, since, "refused Push.Bounds")][-1]
    expect("a control must lie on the form" in line, "the inspector keeps the file's rule", line)
    expect(form_bounds(s, "Push") == (12, 26, 84, 26), "Push is as it was")
    blank(s)
    x, y = s.point("Push")
    since = s.mark()
    drag(s, x, y, 1000, 750, 5)
    wait_text(s, since, "moved Push to 476, 434")
    blank(s)  # the pointer back over the window, which takes the keys


@case
def controls_are_renamed_and_labels_edited_added_and_removed_in_place(s):
    design(s)
    select(s, "Push")
    lines = len(s.lines())
    s.key("F2")
    s.wait_for(lambda ls: "renaming Push" in ls[lines:], 5, "the name's field", raw=True)
    for typed, problem in (("Go 1", "letters, digits and _"), ("Toggle", "another control is named Toggle")):
        since = s.mark()
        s.key("End", "shift+Home")
        s.xdotool("type", "--delay", 20, "--", typed)
        s.key("Return")
        line = [e.text for e in wait_text(s, since, "refused name")][-1]
        expect(problem in line, "the name is refused and the field stays", line)
    since = s.mark()
    s.key("End", "shift+Home")
    s.xdotool("type", "--delay", 20, "--", "Launch")
    s.key("Return")
    wait_text(s, since, "renamed Push to Launch")
    reread(s)  # the place under the new name comes before the note
    expect("Launch" in s.places, "the layout names it")
    # The first label: a double click edits it; an empty text removes it.
    l, t = s.places["Form"][1:3]
    since, lines = s.mark(), len(s.lines())
    s.xdotool("mousemove", s.origin[0] + l + 40, s.origin[1] + t + 8, "click", "--repeat", 2, "--delay", 80, 1)
    s.wait_for(lambda ls: "editing label 0" in ls[lines:], 5, "the label's field", raw=True)
    s.key("End", "shift+Home")
    s.xdotool("type", "--delay", 20, "--", "Buttons")
    s.key("Return")
    wait_text(s, since, 'label 0 reads "Buttons"')
    context(s, form_point(s, 420, 440), "l")
    wait_text(s, since, "added a label at 420, 440")
    s.xdotool("type", "--delay", 20, "--", "Notes")
    s.key("Return")
    controls = saved_controls(s, os.path.join(s.build, "e2e", "renamed.form.json"))
    saved = json.load(open(os.path.join(s.build, "e2e", "renamed.form.json")))
    expect("Launch" in controls and "Push" not in controls, "saved with the new name")
    expect(saved["labels"][0]["text"] == "Buttons" and saved["labels"][-1] == {"text": "Notes", "left": 420,
                                                                               "top": 440},
           "saved with the labels as edited", saved["labels"][0], saved["labels"][-1])


@case
def the_form_is_sized_with_its_grip_but_never_past_its_controls(s):
    design(s)
    fl, ft = s.places["Form"][1:3]
    reach = [0, 0]
    for name, (cls, l, t, r, b) in s.places.items():
        if cls in [c for c, _, _ in palette(s)]:
            reach = [max(reach[0], r - fl), max(reach[1], b - ft)]
    x, y = s.point("FormGrip")
    since = s.mark()
    drag(s, x, y, -240, -240, 4)
    width, height = max(reach[0], x - 240 - s.origin[0] - fl), max(reach[1], y - 240 - s.origin[1] - ft)
    wait_text(s, since, "form sized %d x %d" % (width, height))
    settle(s, 0.3)
    shot = s.shot()
    outside = shot.pixel(s.origin[0] + fl + width + 4, s.origin[1] + ft + 4)
    expect(outside != BACKGROUND, "the room beyond the form is shaded", outside)
    # A drag of a control stops at the form's new edge.
    x, y = s.point("Push")
    since = s.mark()
    drag(s, x, y, 500, 0)
    wait_text(s, since, "moved Push to %d, 26" % (width - 84))
    blank(s)
    path = os.path.join(s.build, "e2e", "sized.form.json")
    saved_controls(s, path)
    expect(json.load(open(path))["size"] == [width, height], "the file keeps the size")
    open_form(s, os.path.join(ROOT, "tools", "playground", "sample.form.json"))
    open_form(s, path)
    settle(s, 0.3)
    expect(s.shot().pixel(s.origin[0] + fl + width + 4, s.origin[1] + ft + 4) == outside, "opened at its size")


@case
def tab_order_is_clicked_in_and_tab_in_run_mode_follows_it(s):
    design(s)
    lines = len(s.lines())
    s.key("alt+o")
    settle(s, 0.4)
    s.key("b")
    s.wait_for(lambda ls: "tab order on" in ls[lines:], 5, "the tab order mode", raw=True)
    order = ["Menu", "Sticky", "Toggle", "Push"]
    for k, name in enumerate(order):
        since = s.mark()
        s.click(*s.point(name))
        wait_text(s, since, "tab order: %s is %d" % (name, k + 1))
    lines = len(s.lines())
    s.key("Escape")
    s.wait_for(lambda ls: "tab order off" in ls[lines:], 5, "the end of the mode", raw=True)
    since = s.mark()
    s.key("F5")
    wait_text(s, since, "run mode")
    focused = []
    for _ in order:
        since = s.mark()
        s.key("Tab")
        moved = s.wait_for(lambda es: any(e.text.startswith("focus ") for e in es), 5, "the focus to move", since)
        focused.append([e.text for e in moved if e.text.startswith("focus ")][-1][len("focus "):])
    expect(focused == order, "Tab follows the order clicked", focused)


if __name__ == "__main__":
    sys.exit(e2e.main(sys.argv))

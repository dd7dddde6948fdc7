"""End-to-end tests of the playground's designer, run like e2e.py's cases (a
fresh playground on the suite's own Xvfb for each, driven with xdotool, closed
with Alt+F4 and checked to shut down clean): the palette, placing, moving and
resizing, the property inspector against the gallery's pictures, methods,
refusals, and forms saved and opened again.

    python3 designer.py BUILD CASE...   # runs the cases; exit status 0 when all pass
    python3 designer.py --list          # the case names
"""
import os
import struct
import sys
import time
import zlib

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

# This file's cases only: e2e.py lists and runs its own.
e2e.CASES.clear()
case, expect, wait_text, settle = e2e.case, e2e.expect, e2e.wait_text, e2e.settle

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
BACKGROUND = (228, 228, 224)

# Every class in the order the DLL registers it, with the default size of its record.
PALETTE = [("BevelButton", 60, 22), ("ChasingArrows", 16, 16), ("ProgressWheel", 16, 16), ("LittleArrows", 13, 23),
           ("UpDownArrows", 13, 23), ("Placard", 64, 64), ("Separator", 64, 4), ("PopupArrow", 10, 10),
           ("DisclosureTriangle", 18, 18), ("ImageWell", 32, 32)]


# --- driving the designer -------------------------------------------------------------------


def reread(s):
    """The layout again: the designer writes a control's place when it changes."""
    s._read_layout()


def design(s):
    since = s.mark()
    s.key("F5")
    wait_text(s, since, "design mode")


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
    since = len(s.lines())
    s.click(*s.point(name))
    s.wait_for(lambda ls: "selected " + name in ls[since:], 5, "the selection of " + name, raw=True)
    s.wait_for(lambda ls: "inspector " + name in ls[since:], 5, "the inspector", raw=True)
    reread(s)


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
    rgb = bytearray(shot.rgb)
    for name in turning:
        _, cl, ct, cr, cb = s.places[name]
        for y in range(ct - t, cb - t):
            rgb[(y * shot.width + cl - l) * 3:(y * shot.width + cr - l) * 3] = b"\0" * ((cr - cl) * 3)
    shot.rgb = bytes(rgb)
    return shot


def difference(a, b):
    """Where two shots of the same size first differ, or None."""
    for i in range(0, len(a.rgb), 3):
        if a.rgb[i:i + 3] != b.rgb[i:i + 3]:
            return "first at (%d, %d): %s, not %s" % (i // 3 % a.width, i // 3 // a.width, tuple(a.rgb[i:i + 3]),
                                                   tuple(b.rgb[i:i + 3]))
    return None


def gallery_picture(name, width_drawn):
    """A docs picture of the gallery at its real size, without its margin of
    background: the docs pictures are cells with 3 pixels around, enlarged
    twice, or four times for the small controls; the scale follows from the
    width of the control it is compared with."""
    data = open(os.path.join(ROOT, "docs", "images", name + ".png"), "rb").read()
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        n, kind = struct.unpack(">I", data[at:at + 4])[0], data[at + 4:at + 8]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", data[at + 8:at + 18])
            assert depth == 8 and colour == 2, "an RGB picture"
        elif kind == b"IDAT":
            idat += data[at + 8:at + 8 + n]
        at += 12 + n
    raw, stride, rows, prev = zlib.decompress(idat), width * 3, [], bytearray(width * 3)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a, b, c = line[i - 3] if i >= 3 else 0, prev[i], prev[i - 3] if i >= 3 else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    margin = 3
    scale = max(1, width // (width_drawn + 2 * margin))
    w, h = width // scale - 2 * margin, height // scale - 2 * margin
    pixels = [rows[(margin + y) * scale][(margin + x) * scale * 3:(margin + x) * scale * 3 + 3]
              for y in range(h) for x in range(w)]
    return w, h, b"".join(pixels)


def first_difference(shot, picture):
    w, h, rgb = picture
    if (shot.width, shot.height) != (w, h):
        return "size %d x %d, the gallery's %d x %d" % (shot.width, shot.height, w, h)
    for i in range(0, len(rgb), 3):
        if shot.rgb[i:i + 3] != rgb[i:i + 3]:
            return "pixel (%d, %d) is %s, the gallery's %s" % (i // 3 % w, i // 3 // w, tuple(shot.rgb[i:i + 3]),
                                                            tuple(rgb[i:i + 3]))
    return None


# --- the cases ----------------------------------------------------------------------------------


@case
def palette_lists_every_class_in_registration_order_and_places_each_at_its_default_size(s):
    listed = sorted((v[2], k[len("Palette."):]) for k, v in s.places.items() if k.startswith("Palette."))
    expect([name for _, name in listed] == [c for c, _, _ in PALETTE], "the palette's order", listed)
    design(s)
    for k, (cls, width, height) in enumerate(PALETTE):
        x, y = 412 + (k % 2) * 74, 40 + (k // 2) * 80
        before = set(s.places)
        name = place(s, cls, x, y)
        expect(name.startswith(cls) and name not in before, "a new control is named after its class", name)
        _, left, top, right, bottom = s.places[name]
        fl, ft = s.places["Form"][1:3]
        expect((left - fl, top - ft, right - left, bottom - top) == (x, y, width, height),
               "%s placed where clicked at its record's size" % cls, (left - fl, top - ft, right - left, bottom - top))
        drawn = s.crop(name)
        colours = set(drawn.rgb[i:i + 3] for i in range(0, len(drawn.rgb), 3))
        expect(len(colours) > 1, "%s draws on the form" % cls)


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
    expect(set(behind.rgb[i:i + 3] for i in range(0, len(behind.rgb), 3)) == {bytes(BACKGROUND)},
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
    expect(set(gone.rgb[i:i + 3] for i in range(0, len(gone.rgb), 3)) == {bytes(BACKGROUND)},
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
    expect(s.crop("Toggle").rgb == before.rgb, "a refused value changes nothing")
    for prop, typed, reads in NORMALISED:
        line = set_field(s, "Toggle", prop, typed)
        expect(line == "set Toggle.%s = %s (reads %s)" % (prop, typed, reads), "read back as the plugin keeps it",
               line)
    # Bevel 3 is drawn as Bevel 0 and reads 0 after the redraw.
    line = choose(s, "Toggle", "Bevel", 3)
    expect(line == "set Toggle.Bevel = 3 (reads 0)", "Bevel 3 reads 0", line)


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
        since = s.mark()
        type_into(s, "FormPath", path)
        s.click(*s.point("OpenButton"))
        line = wait_text(s, since, "refused form")[-1].text
        expect(line == "refused form %s: %s" % (path, problem) or line.startswith(
            "refused form %s: %s" % (path, problem)), "the refusal names the line and the problem", line)
    settle(s, 0.3)
    after = form_shot(s)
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
    since = s.mark()
    type_into(s, "FormPath", path)
    s.click(*s.point("SaveButton"))
    wait_text(s, since, "saved " + path)
    # The sample again, then the saved form.
    since = s.mark()
    type_into(s, "FormPath", os.path.join(ROOT, "tools", "playground", "sample.form.json"))
    s.click(*s.point("OpenButton"))
    wait_text(s, since, "opened")
    settle(s, 0.3)
    expect(form_shot(s, turning).rgb != saved.rgb, "the sample looks different")
    since = s.mark()
    type_into(s, "FormPath", path)
    s.click(*s.point("OpenButton"))
    wait_text(s, since, "opened " + path)
    settle(s, 0.3)
    reopened = form_shot(s, turning)
    expect(reopened.rgb == saved.rgb, "the saved form looks as it did", difference(reopened, saved))
    since = s.mark()
    type_into(s, "FormPath", again)
    s.click(*s.point("SaveButton"))
    wait_text(s, since, "saved " + again)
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


if __name__ == "__main__":
    sys.exit(e2e.main(sys.argv))

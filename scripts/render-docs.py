"""Renders the Markdown pages of docs/ to the HTML reference of the release.

  render-docs.py ROOT OUT VERSION DATE PAGE...

ROOT is the repo, OUT the docs folder of the release, VERSION the release's
version and DATE its date (YYYY-MM-DD); each PAGE is a docs/*.md path in the
repo. Writes, with Windows line ends:

- into OUT, one HTML page per Markdown page (README.md becomes index.html),
  each with a navigation bar to every page and a search box, an "On this
  page" list of its sections, an id on every heading and on every row of a
  Property, Event or Method table (the member's name:
  BevelButton.html#CaptionAlign), and width and height on every picture;
- OUT/changes.html, the entries of CHANGELOG.md, the newest dated by DATE;
- OUT/search.html with search.js and search-index.js: every page and anchor
  with its text, found offline from a double-clicked file;
- CHANGELOG.txt beside OUT: the same entries as plain text.

Fails (exit status 1) on a picture without alt text or one that is missing.
"""

import html
import json
import pathlib
import re
import struct
import sys
import xml.etree.ElementTree as etree

import markdown
from markdown.extensions import Extension
from markdown.treeprocessors import Treeprocessor

root, out, version, date = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3], sys.argv[4]
page_paths = sys.argv[5:]
problems = []


def rendered(name):
    return "index.html" if name == "README.md" else name[:-3] + ".html"


def title_of(text):
    return next((l[2:].strip() for l in text.splitlines() if l.startswith("# ")), "Bevelkit")


def text_of(element):
    """The element's words, without the link mark that toc adds to headings."""
    words = [element.text or ""]
    for child in element:
        if child.get("class") != "headerlink":
            words.append(text_of(child))
        words.append(child.tail or "")
    # Code spans hold their text escaped already.
    return html.unescape(re.sub(r"\s+", " ", "".join(words)).strip())


def png_size(path):
    """Width and height from a PNG's header, or None when it is not a PNG."""
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


# The first column heading of the tables whose rows each describe one member;
# each such row gets the member's name as its id.
MEMBER_TABLES = {"Property": "property", "Event": "event", "Method": "method"}


def member_name(cell):
    """The name a member row is known by: the code at the start of its first
    cell, up to a parenthesis or a space ("AddRow(text As String)": AddRow)."""
    code = cell.find("code")
    if code is None or (cell.text or "").strip():
        return None
    name = re.match(r"[A-Za-z_][A-Za-z0-9_]*", code.text or "")
    return name.group(0) if name else None


def link_to_itself(cell, name):
    """Makes the name at the start of a member row a link to the row, so that
    the row's address can be copied from it."""
    code = cell.find("code")
    link = etree.Element("a", {"href": f"#{name}", "class": "member-link"})
    link.tail, code.tail = code.tail, None
    cell.remove(code)
    link.append(code)
    cell.insert(0, link)


def entries_of(top):
    """The page's searchable pieces, in page order: the page itself (its text
    before the first section), each section (a heading with an id) and each
    member row, which is found apart from the section that holds it."""
    entries = [{"a": "", "t": "", "k": "page", "x": ""}]
    section = entries[0]
    for element in top:
        if element.tag == "h1":
            section["t"] = text_of(element)
        elif element.tag in ("h2", "h3", "h4") and element.get("id"):
            section = {"a": element.get("id"), "t": text_of(element), "k": "section", "x": ""}
            entries.append(section)
        else:
            rows = list(element.iter("tr"))
            members = [r for r in rows if r.get("class") == "member"]
            for row in members:
                # The name is the title; the text is the rest of the row.
                cells = [text_of(c) for c in row.findall("td")]
                entries.append({"a": row.get("id"), "t": row.get("id"), "k": row.get("data-kind"),
                                "x": " · ".join([cells[0]] * (cells[0] != row.get("id")) + cells[1:]),
                                "in": section["t"]})
            if members:
                rest = " ".join(text_of(r) for r in rows if r not in members and r.find("td") is not None)
            else:
                rest = text_of(element)
            section["x"] = (section["x"] + " " + rest).strip()
    return entries


class Reference(Treeprocessor):
    """Gives member rows their ids, pictures their sizes, and collects what
    the search index holds for the page."""

    def __init__(self, md, page, folder):
        super().__init__(md)
        self.page, self.folder = page, folder

    def run(self, top):
        ids = {e.get("id") for e in top.iter() if e.get("id")}
        for table in top.iter("table"):
            first = table.find("thead/tr/th")
            kind = MEMBER_TABLES.get(text_of(first)) if first is not None else None
            if kind is None:
                continue
            for row in table.iterfind("tbody/tr"):
                cell = row.find("td")
                name = member_name(cell) if cell is not None else None
                # A second row for the same name (List(row) and List(row) = text)
                # leaves the anchor on the first.
                if name and name not in ids:
                    row.set("id", name)
                    row.set("class", "member")
                    row.set("data-kind", kind)
                    ids.add(name)
                    link_to_itself(cell, name)
        for img in top.iter("img"):
            src, alt = img.get("src", ""), (img.get("alt") or "").strip()
            where = f"{self.page}: picture {src}"
            if not alt:
                problems.append(f"{where} has no alt text")
            path = self.folder / src
            size = png_size(path) if path.is_file() else None
            if size is None:
                problems.append(f"{where} is not a PNG file in docs/")
                continue
            img.set("width", str(size[0]))
            img.set("height", str(size[1]))
        self.md.search_entries = entries_of(top)


class ReferenceExtension(Extension):
    def __init__(self, page, folder):
        super().__init__()
        self.page, self.folder = page, folder

    def extendMarkdown(self, md):
        # After toc (priority 5), so the headings already carry their ids.
        md.treeprocessors.register(Reference(md, self.page, self.folder), "reference", 4)


def convert(text, page):
    md = markdown.Markdown(
        extensions=["tables", "fenced_code", "sane_lists", "attr_list", "toc", ReferenceExtension(page, root / "docs")],
        extension_configs={"toc": {"permalink": "#", "permalink_title": "Link to this section"}},
        output_format="html",
    )
    body = md.convert(text)
    return body, md.toc_tokens, getattr(md, "search_entries", [])


def contents(tokens):
    """The "On this page" list: the page's sections and their subsections."""

    def items(level):
        return "".join(
            f'<li><a href="#{t["id"]}">{t["name"]}</a>'
            + (f"<ul>{items(t['children'])}</ul>" if t["children"] and t["level"] < 3 else "")
            + "</li>"
            for t in level
        )

    # The page title (h1) is not listed: its sections are.
    top = [c for t in tokens for c in (t["children"] if t["level"] == 1 else [t])]
    if not top:
        return ""
    return ('<nav class="toc" aria-labelledby="toc-title">\n<h2 id="toc-title">On this page</h2>\n'
            f"<ul>{items(top)}</ul>\n</nav>")


def write(path, text):
    path.write_bytes(text.replace("\r", "").replace("\n", "\r\n").encode("utf-8"))


def dated(text):
    """The change log with the date of this release on its newest entry."""
    return re.sub(rf"^## {re.escape(version)}[ \t]*$", f"## {version} ({date})", text, count=1, flags=re.M)


# The pages, with the change log among them as changes.html.
sources = {pathlib.Path(p).name: (root / p).read_text(encoding="utf-8") for p in page_paths}
changelog = dated((root / "CHANGELOG.md").read_text(encoding="utf-8"))
sources["changes.md"] = changelog
# The bar: the index first, then the control pages by name, troubleshooting
# and the changes last.
order = sorted(sources, key=lambda n: (n != "README.md", n == "troubleshooting.md", n == "changes.md", n.lower()))
short = {"README.md": "Contents", "troubleshooting.md": "Troubleshooting", "changes.md": "Changes"}
labels = {n: short.get(n) or title_of(sources[n]).replace(" and ", ", ") for n in order}


def bar(current, search_box=True):
    here = ' aria-current="page"'
    links = [f'<a href="{rendered(n)}"{here if n == current else ""}>{html.escape(labels[n])}</a>' for n in order]
    search = ('<form class="search" action="search.html" method="get" role="search">'
              '<input type="search" name="q" placeholder="Search" aria-label="Search the documentation">'
              "</form>")
    return '<nav class="bar" aria-label="Pages">\n' + "\n".join(links) + "\n" + (search if search_box else "") + "\n</nav>"


def page(current, heading, main, scripts=""):
    return f"""<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{heading}</title>
<link rel="stylesheet" href="style.css">
</head>
<body>
{bar(current, current is not None)}
<main>
{main}
</main>
{scripts}</body>
</html>
"""


page_link = re.compile(r'href="([A-Za-z0-9_.-]+\.md)(#[^"]*)?"')
index = []
for n in order:
    body, tokens, entries = convert(sources[n], n)
    body = page_link.sub(lambda m: f'href="{rendered(m.group(1))}{m.group(2) or ""}"', body)
    body = body.replace('href="../CHANGELOG.md', 'href="changes.html')
    # The contents go right below the page title.
    body = body.replace("</h1>", "</h1>\n" + contents(tokens), 1)
    name = title_of(sources[n])
    heading = f"Bevelkit {version}" if n == "README.md" else f"{html.escape(name)} - Bevelkit {version}"
    write(out / rendered(n), page(n, heading, body))
    for e in entries:
        e["p"] = rendered(n)
        e["pt"] = labels[n]
    index += entries

write(out / "search-index.js",
      "// Every page and anchor of the docs with its text, for search.html.\n"
      "var SEARCH_INDEX = [\n" + ",\n".join(json.dumps(e, ensure_ascii=False) for e in index) + "\n];\n")
search_main = """<h1>Search</h1>
<form class="search-page" action="search.html" method="get" role="search">
<label for="q">Find a property, event, method or any words</label>
<input type="search" id="q" name="q">
<button type="submit">Search</button>
</form>
<p id="summary" role="status"></p>
<ol id="results"></ol>"""
write(out / "search.html",
      page(None, f"Search - Bevelkit {version}", search_main,
           '<script src="search-index.js"></script>\n<script src="search.js"></script>\n'))


def plain(text):
    """The change log as plain text for Notepad: no heading marks, code
    marks, emphasis or link syntax."""
    lines = []
    for line in text.splitlines():
        line = re.sub(r"`([^`]*)`", r"\1", line)
        line = re.sub(r"\*\*([^*]*)\*\*", r"\1", line)
        line = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", line)
        heading = re.match(r"^(#+)\s+(.*)$", line)
        if heading:
            # Titles and versions underlined, as in README.txt; the parts of
            # an entry end in a colon.
            words, level = heading.group(2), len(heading.group(1))
            if level <= 2:
                lines += [words, ("=" if level == 1 else "-") * len(words)]
            else:
                lines.append(words + ":")
        else:
            lines.append(line)
    return "\n".join(lines) + "\n"


write(out.parent / "CHANGELOG.txt", plain(changelog))

if problems:
    sys.stderr.write("".join(f"render-docs: {p}\n" for p in problems))
    sys.exit(1)

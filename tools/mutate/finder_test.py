"""The finder of mutation points on a small product file: each operator finds
its places, none in a type or a compile-time check, and every mutant it makes
parses without an error (a fault that does not compile measures nothing).

    /usr/bin/python3 tools/mutate/finder_test.py
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import clang.cindex as ci  # noqa: E402

import mutants  # noqa: E402

SOURCE = r"""
#include <algorithm>
#include <cstdint>
void QIXOLockString(void*);
void QIXOUnlockString(void*);
void* SelectObject(void*, void*);
constexpr int slots = 4, step = 6;
static_assert(slots == 4, "four");
int table[3] = {7, 8, 9};
struct Box { int size[2]; };

bool fits(int width, int room) { return width <= room; }

int kind(int k) {
  switch (k) {
    case 2: return 5;
    default: return 0;
  }
}

int clampTo(void* dc, void* pen, void* text, int v) {
  QIXOLockString(text);
  void* kept = SelectObject(dc, pen);
  int n = 0;
  for (int i = 0; i < v; ++i) n += 3;
  if (n > 10) n = std::min(n, 10);
  SelectObject(dc, kept);
  QIXOUnlockString(text);
  return n;
}

const char* nameOf(int k) { return k ? "one" : nullptr; }

struct Out {
  int* at;
  uint32_t count;
};
Out start(int* p) { return Out{p, 0}; }
struct Span {
  long from, to;
};
Span none() { return Span{0, 7}; }

struct Handle {
  int* value;
  operator int *() const { return value; }
};
"""


def main():
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "plugin"))
        path = os.path.join(root, "plugin", "sample.cpp")
        with open(path, "w") as f:
            f.write(SOURCE)
        found = mutants.find_mutants(root)
        by = {}
        for m in found:
            by.setdefault(m.op, []).append((m.original, m.replacement))
        check(("<=", "<") in by.get("boundary", []), "boundary: <= to <")
        check(("<", "<=") in by.get("boundary", []), "boundary: the loop's < to <=")
        check((">", ">=") in by.get("boundary", []), "boundary: > to >=")
        check(("n > 10", "!(n > 10)") in by.get("negate", []), "negate: the if's condition")
        check(("i < v", "!(i < v)") in by.get("negate", []), "negate: the loop's condition")
        check(("k", "!(k)") in by.get("negate", []), "negate: the ?: condition")
        check(("3", "(3 + 1)") in by.get("constant", []) and ("3", "(3 - 1)") in by.get("constant", []),
              "constant: both ways")
        check(("6", "(6 + 1)") in by.get("constant", []), "constant: a scalar constant's initialiser")
        check(("4", "(4 + 1)") not in by.get("constant", []), "constant: none for a constant a static_assert names")
        lines = {m.line for m in found if m.op == "constant"}
        for what, line in (("static_assert", 8), ("an array's size", 9), ("a member array's size", 10),
                           ("a case label", 16)):
            check(line not in lines, f"constant: none in {what} (line {line})")
        check(("QIXOLockString(text)", "") in by.get("lock", []), "lock: the lock removed")
        check(("QIXOUnlockString(text)", "") in by.get("lock", []), "lock: the unlock removed")
        check(("SelectObject(dc, kept)", "") in by.get("gdi", []), "gdi: the select-back removed")
        check(("n += 3", "") in by.get("statement", []), "statement: a compound assignment deleted")
        check(("width <= room", "!(width <= room)") in by.get("return", []), "return: a Boolean inverted")
        check(("n", "0") in by.get("return", []), "return: a number replaced")
        check(any(o.startswith("k ?") and r == "nullptr" for o, r in by.get("return", [])),
              "return: a pointer made null")
        check(("std::min(n, 10)", "(n)") in by.get("clamp", []), "clamp: replaced by its first argument")
        # Every mutant parses and type-checks as the cross compiler's headers see it.
        index = ci.Index.create()
        args = mutants.parse_args(root)
        data = open(path, "rb").read()
        for m in found:
            tu = index.parse("plugin/sample.cpp", args=args,
                             unsaved_files=[("plugin/sample.cpp", m.apply(data).decode())])
            errors = [d for d in tu.diagnostics if d.severity >= ci.Diagnostic.Error]
            check(not errors, f"{m.ident} ({m.original!r} -> {m.replacement!r}) does not compile: "
                              f"{errors[0] if errors else ''}")
        names = [m.ident for m in found]
        check(len(names) == len(set(names)), "every mutant has a name of its own")
        check(any(m.function.startswith("operator") for m in found), "a conversion operator's return is found")
        check(any(m.function == "none" and m.replacement == "(0 - 1)" for m in found),
              "constant: 0 made -1 in a braced initialiser of a signed member")
        check(all(" " not in n for n in names), "a mutant's name is one word: " + " | ".join(n for n in names if " " in n))
    for f in failures:
        print("FAIL:", f)
    print(f"finder_test: {len(failures)} failures" if failures else "finder_test: passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

"""Finding the mutation points of the product's sources with libclang.

Each source file of the product (plugin/, controls/, support/; the headers
too, parsed on their own) is parsed as the cross compiler sees it, and the
syntax tree gives the places where one planted fault may go. A mutant is one
splice of the file's text: the bytes from `start` to `end` replaced by
`replacement`. Only whole expressions and statements are replaced, in places
where the replacement has the same type, so that every mutant compiles.
"""

import glob
import hashlib
import os
import subprocess
from dataclasses import dataclass

import clang.cindex as ci

ci.Config.set_library_file("/usr/lib/x86_64-linux-gnu/libclang-14.so.1")
K = ci.CursorKind

PRODUCT = ("plugin", "controls", "support")

# Calls whose removal leaves a host lock taken or a taken one given back twice.
LOCK_CALLS = {
    "QIXOLockString", "QIXOUnlockString", "QIXOLockObject", "QIXOUnlockObject", "lockPictureDescription",
    "unlockPictureDescription", "lockStringForCaller",
}
# Calls whose removal leaves a GDI object selected, a clip set or an object alive.
GDI_CALLS = {"SelectObject", "DeleteObject", "DeleteDC", "SelectClipRgn", "RestoreDC", "restore", "release"}
CLAMPS = {"min", "max", "clamp"}

OPERATORS = {
    "boundary": "a comparison's boundary moved (< and <=, > and >=)",
    "negate": "a condition inverted",
    "constant": "an integer constant off by one",
    "lock": "a host lock or unlock removed",
    "gdi": "a GDI select-back, clip restore or delete removed",
    "statement": "a statement deleted",
    "return": "a return value replaced",
    "clamp": "a clamp removed (std::min, std::max or std::clamp replaced by its first argument)",
}
BOUNDARY = {"<": "<=", "<=": "<", ">": ">=", ">=": ">"}


@dataclass
class Mutant:
    path: str  # in the repo
    function: str
    op: str
    start: int
    end: int
    original: str
    replacement: str
    line: int
    ident: str = ""

    def apply(self, text: bytes) -> bytes:
        return text[: self.start] + self.replacement.encode() + text[self.end :]


def product_files(root):
    files = []
    for top in PRODUCT:
        for ext in ("cpp", "h"):
            files += glob.glob(os.path.join(root, top, "**", "*." + ext), recursive=True)
    return sorted(os.path.relpath(f, root) for f in files)


def compiler_includes():
    out = subprocess.run(["i686-w64-mingw32-g++-posix", "-E", "-x", "c++", "-", "-v"], input="",
                         capture_output=True, text=True).stderr
    block = out.split("#include <...> search starts here:")[1].split("End of search list.")[0]
    return block.split()


def parse_args(root):
    args = ["-x", "c++", "-std=c++17", "--target=i686-w64-mingw32", "-I" + root, "-nostdinc", "-nostdinc++",
            "-Wno-pragma-once-outside-header"]
    for inc in compiler_includes():
        args += ["-isystem", inc]
    return args


def text_of(data, extent):
    return data[extent.start.offset : extent.end.offset].decode(errors="replace")


def callee_name(call):
    """The called function's own name: f(...), a.f(...), std::f(...)."""
    name = call.spelling
    if name:
        return name
    for c in call.get_children():
        return c.spelling
    return ""


def literal_value(spelling):
    s = spelling.rstrip("uUlL")
    try:
        return int(s, 0)
    except ValueError:
        return None


FUNCTIONS = {K.FUNCTION_DECL, K.CXX_METHOD, K.CONSTRUCTOR, K.DESTRUCTOR, K.FUNCTION_TEMPLATE, K.LAMBDA_EXPR,
             K.CONVERSION_FUNCTION}
# Literals in these places are part of a type or a compile-time check: left alone.
NO_CONSTANTS = {K.CASE_STMT, K.STATIC_ASSERT, K.ENUM_CONSTANT_DECL, K.TEMPLATE_REF, K.TYPE_REF,
                K.CLASS_TEMPLATE, K.TEMPLATE_NON_TYPE_PARAMETER, K.FIELD_DECL, K.ALIGNED_ATTR,
                K.CXX_NEW_EXPR, K.PACKED_ATTR}


class Finder:
    def __init__(self, root, path, data, tu):
        self.root, self.path, self.data, self.tu = root, path, data, tu
        self.full = os.path.join(root, path)
        self.mutants = []
        self.fixed = set()

    def mine(self, cursor):
        f = cursor.location.file
        return f is not None and os.path.samefile(f.name, self.full)

    def add(self, op, function, extent_start, extent_end, replacement, line):
        original = self.data[extent_start:extent_end].decode(errors="replace")
        if original == replacement:
            return
        self.mutants.append(Mutant(self.path, function, op, extent_start, extent_end, original, replacement, line))

    def fixed_constants(self, cursor, stack):
        """The constants a compile-time check, a case label or an array's size
        names: changing one of them may not compile."""
        for child in cursor.get_children():
            if child.kind == K.DECL_REF_EXPR and child.referenced is not None:
                in_type = any(x.kind in (K.STATIC_ASSERT, K.CASE_STMT, K.TEMPLATE_REF) for x in stack) or any(
                    x.kind in (K.VAR_DECL, K.FIELD_DECL) and x.type.kind == ci.TypeKind.CONSTANTARRAY
                    and self.in_array_size(x, child) for x in stack)
                if in_type and child.referenced.location.file is not None:
                    ref = child.referenced
                    self.fixed.add((os.path.realpath(ref.location.file.name), ref.spelling))
            self.fixed_constants(child, stack + [child])

    def walk(self, cursor, stack, function):
        for child in cursor.get_children():
            if child.location.file is not None and not self.mine(child):
                continue
            fn = function
            if child.kind in FUNCTIONS and child.kind != K.LAMBDA_EXPR:
                fn = child.spelling
            self.visit(child, stack, fn)
            self.walk(child, stack + [child], fn)

    def in_code(self, stack):
        """Inside a function's body, or a scalar constant's initialiser."""
        for c in stack:
            if c.kind == K.COMPOUND_STMT:
                return True
        for c in stack:
            if c.kind == K.VAR_DECL and c.type.kind in (ci.TypeKind.INT, ci.TypeKind.UINT, ci.TypeKind.LONG,
                                                        ci.TypeKind.LONGLONG, ci.TypeKind.SHORT,
                                                        ci.TypeKind.USHORT, ci.TypeKind.UCHAR,
                                                        ci.TypeKind.ULONG, ci.TypeKind.ULONGLONG,
                                                        ci.TypeKind.ELABORATED, ci.TypeKind.TYPEDEF):
                return True
        return False

    def visit(self, c, stack, fn):
        k = c.kind
        parent = stack[-1] if stack else None
        if k == K.BINARY_OPERATOR:
            children = list(c.get_children())
            if len(children) == 2:
                for t in c.get_tokens():
                    if t.extent.start.offset >= children[0].extent.end.offset:
                        if t.spelling in BOUNDARY and t.extent.end.offset <= children[1].extent.start.offset:
                            self.add("boundary", fn, t.extent.start.offset, t.extent.end.offset,
                                     BOUNDARY[t.spelling], t.location.line)
                        break
        elif k in (K.IF_STMT, K.WHILE_STMT, K.DO_STMT, K.FOR_STMT, K.CONDITIONAL_OPERATOR):
            cond = self.condition(c)
            if cond is not None:
                s, e = cond.extent.start.offset, cond.extent.end.offset
                self.add("negate", fn, s, e, "!(" + self.data[s:e].decode() + ")", cond.location.line)
        elif k == K.INTEGER_LITERAL and self.in_code(stack) and not any(x.kind in NO_CONSTANTS for x in stack):
            if any(x.kind == K.VAR_DECL and x.type.kind == ci.TypeKind.CONSTANTARRAY and self.in_array_size(x, c)
                   for x in stack):
                return
            if any(x.kind == K.VAR_DECL and (os.path.realpath(self.full), x.spelling) in self.fixed for x in stack):
                return
            tokens = list(c.get_tokens())
            if len(tokens) == 1 and literal_value(tokens[0].spelling) is not None:
                t = tokens[0]
                s, e = t.extent.start.offset, t.extent.end.offset
                self.add("constant", fn, s, e, "(" + t.spelling + " + 1)", t.location.line)
                # 0 - 1 in a braced initialiser of an unsigned member is a narrowing
                # that does not compile.
                if not (literal_value(t.spelling) == 0 and braced_unsigned(c, stack)):
                    self.add("constant", fn, s, e, "(" + t.spelling + " - 1)", t.location.line)
        elif k == K.RETURN_STMT:
            self.return_value(c, fn)
        elif k == K.CALL_EXPR and callee_name(c) in CLAMPS:
            args = list(c.get_arguments())
            if len(args) >= 2 and "std::" in text_of(self.data, c.extent)[:12]:
                a = args[0]
                self.add("clamp", fn, c.extent.start.offset, c.extent.end.offset,
                         "(" + text_of(self.data, a.extent) + ")", c.location.line)
        if parent is not None and self.statement_like(c) and self.is_statement(parent, c):
            self.deletion(c, fn)

    @staticmethod
    def in_array_size(var, literal):
        # A literal before the declaration's '=' (or in a declaration without one) is in its type.
        for t in var.get_tokens():
            if t.spelling == "=":
                return literal.extent.start.offset < t.extent.start.offset
        return True

    def condition(self, c):
        children = list(c.get_children())
        if c.kind == K.CONDITIONAL_OPERATOR:
            return children[0] if children else None
        if c.kind == K.DO_STMT:
            return children[1] if len(children) > 1 else None
        if c.kind == K.FOR_STMT:
            # for (init; cond; step) body: the condition is the child that follows
            # the first ';' and ends before the second.
            toks = list(c.get_tokens())
            semis = [t.extent.start.offset for t in toks if t.spelling == ";"][:2]
            if len(semis) < 2:
                return None
            for ch in children:
                if semis[0] < ch.extent.start.offset and ch.extent.end.offset <= semis[1]:
                    return ch
            return None
        first = children[0] if children else None
        if first is None or first.kind in (K.VAR_DECL, K.DECL_STMT):
            return None
        return first

    @staticmethod
    def is_statement(parent, c):
        """c stands as a statement of its own: in a block, or as the body of a loop or an if."""
        if parent.kind == K.COMPOUND_STMT:
            return True
        children = list(parent.get_children())
        if parent.kind in (K.FOR_STMT, K.WHILE_STMT):
            return bool(children) and children[-1] == c
        if parent.kind == K.DO_STMT:
            return bool(children) and children[0] == c
        if parent.kind == K.IF_STMT:
            return c in children[1:]
        return False

    def operator_of(self, c):
        children = list(c.get_children())
        if len(children) != 2:
            return ""
        for t in c.get_tokens():
            if t.extent.start.offset >= children[0].extent.end.offset:
                return t.spelling
        return ""

    @staticmethod
    def statement_like(c):
        return c.kind in (K.CALL_EXPR, K.BINARY_OPERATOR, K.COMPOUND_ASSIGNMENT_OPERATOR, K.UNARY_OPERATOR,
                          K.UNEXPOSED_EXPR, K.CXX_MEMBER_CALL_EXPR if hasattr(K, "CXX_MEMBER_CALL_EXPR") else K.CALL_EXPR)

    def deletion(self, c, fn):
        """An expression statement of a block, deleted up to its ';'."""
        text = text_of(self.data, c.extent)
        if c.kind == K.BINARY_OPERATOR and self.operator_of(c) != "=":
            return
        if c.kind == K.UNARY_OPERATOR and "++" not in text and "--" not in text:
            return
        end = c.extent.end.offset
        rest = self.data[end : end + 2]
        if not rest.startswith(b";"):
            return
        call = c
        if c.kind == K.UNEXPOSED_EXPR:
            inner = [x for x in c.get_children() if x.kind == K.CALL_EXPR]
            if not inner:
                return
            call = inner[0]
        name = callee_name(call) if call.kind == K.CALL_EXPR else ""
        op = "lock" if name in LOCK_CALLS else "gdi" if name in GDI_CALLS else "statement"
        self.add(op, fn, c.extent.start.offset, end, "", c.location.line)

    def return_value(self, c, fn):
        children = list(c.get_children())
        if not children:
            return
        e = children[0]
        t = e.type.get_canonical()
        s, end = e.extent.start.offset, e.extent.end.offset
        text = self.data[s:end].decode(errors="replace")
        if t.kind == ci.TypeKind.BOOL:
            self.add("return", fn, s, end, "!(" + text + ")", e.location.line)
        elif t.kind in (ci.TypeKind.INT, ci.TypeKind.UINT, ci.TypeKind.LONG, ci.TypeKind.ULONG, ci.TypeKind.SHORT,
                        ci.TypeKind.USHORT, ci.TypeKind.UCHAR, ci.TypeKind.CHAR_S, ci.TypeKind.SCHAR,
                        ci.TypeKind.LONGLONG, ci.TypeKind.ULONGLONG):
            # A Boolean the host reads as a number: false and 0 become 1, anything else 0.
            self.add("return", fn, s, end, "1" if text.strip() in ("0", "false") else "0", e.location.line)
        elif t.kind == ci.TypeKind.POINTER and text.strip() not in ("nullptr", "0", "NULL"):
            self.add("return", fn, s, end, "nullptr", e.location.line)


UNSIGNED = (ci.TypeKind.UINT, ci.TypeKind.ULONG, ci.TypeKind.ULONGLONG, ci.TypeKind.USHORT, ci.TypeKind.UCHAR,
            ci.TypeKind.CHAR_U, ci.TypeKind.BOOL)


def braced_unsigned(literal, stack):
    """Whether literal, whose ancestors are stack, initialises an unsigned
    element of a braced list: a member of a struct or an array's element."""
    for i in range(len(stack) - 1, max(-1, len(stack) - 3), -1):
        if stack[i].kind != K.INIT_LIST_EXPR:
            continue
        if i + 1 < len(stack):  # through an implicit conversion to the element's type
            return stack[i + 1].type.get_canonical().kind in UNSIGNED
        place = [c.extent.start.offset for c in stack[i].get_children()].index(literal.extent.start.offset)
        aggregate = stack[i].type.get_canonical()
        if aggregate.kind == ci.TypeKind.CONSTANTARRAY:
            return aggregate.element_type.get_canonical().kind in UNSIGNED
        fields = [f for f in aggregate.get_declaration().get_children() if f.kind == K.FIELD_DECL]
        return place < len(fields) and fields[place].type.get_canonical().kind in UNSIGNED
    return False


def find_mutants(root, files=None, sources=None):
    """The mutants of the product files (or of files); sources, when given, is
    filled with each file's text as it was parsed, which the mutants apply to."""
    index = ci.Index.create()
    args = parse_args(root)
    parsed = []
    for path in files or product_files(root):
        data = open(os.path.join(root, path), "rb").read()
        if sources is not None:
            sources[path] = data
        tu = index.parse(os.path.join(root, path), args=args)
        errors = [d for d in tu.diagnostics if d.severity >= ci.Diagnostic.Error]
        if errors:
            raise SystemExit(f"mutate: {path} does not parse: {errors[0]}")
        parsed.append(Finder(root, path, data, tu))
    # A header's constant may size an array in a file that includes it: the
    # constants fixed by any file are fixed for all.
    fixed = set()
    for f in parsed:
        f.fixed = fixed
        f.fixed_constants(f.tu.cursor, [])
    found = []
    for f in parsed:
        f.walk(f.tu.cursor, [], "")
        # One mutant per place and replacement (a token may be reached twice).
        seen, unique = set(), []
        for m in sorted(f.mutants, key=lambda m: (m.start, m.end, m.op, m.replacement)):
            key = (m.start, m.end, m.replacement)
            if key in seen:
                continue
            seen.add(key)
            unique.append(m)
        name_ids(unique)
        found += unique
    return found


def name_ids(mutants):
    """A name for each mutant that survives edits elsewhere in its file: its
    function, operator, the text it replaces and with what, and which
    occurrence of all that it is in the function."""
    counts = {}
    for m in mutants:
        digest = hashlib.sha1(f"{m.original}\0{m.replacement}".encode()).hexdigest()[:8]
        key = (m.path, m.function, m.op, digest)
        counts[key] = counts.get(key, 0) + 1
        # No spaces: a name is one word in equivalent.txt and on the command line
        # ("operator HBRUSH__ *" is written "operatorHBRUSH__*").
        function = (m.function or "-").replace(" ", "")
        m.ident = f"{m.path}:{function}:{m.op}:{digest}:{counts[key]}"

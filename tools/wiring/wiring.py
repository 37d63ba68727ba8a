#!/usr/bin/python3
"""Lists product code that the product never reaches, from clang's AST of every product unit.

Usage: wiring.py --root SRC --build BUILD [--jobs N] [--cache DIR] [--tests-dir-names a,b]

Reads BUILD/compile_commands.json, parses each product unit with libclang (per-unit facts are
cached by the content of the unit and of every file it includes) and prints one line per entry:

  uncalled      KEY<TAB>file:line<TAB>tests|none   a defined function no product code reaches
  null-callback KEY<TAB>file:line<TAB>argument     a literal null passed where a callback goes
  empty-virtual KEY<TAB>file:line<TAB>detail       a virtual whose every body is empty or a default
  constant-argument KEY<TAB>file:line<TAB>detail   a parameter every product call passes the same constant

KEY is stable across edits that move lines; it is what expected.txt lists.
"""
import argparse
import ctypes
import hashlib
import json
import multiprocessing
import os
import pickle
import re
import shlex
import sys
import zlib

import clang.cindex as ci

TOOL_VERSION = "8"
EXCLUDED_DIRS = {"tests", "fuzz", "bench", "testsupport", "testkit"}
K = ci.CursorKind
FUNCTION_KINDS = {K.FUNCTION_DECL, K.CXX_METHOD, K.FUNCTION_TEMPLATE, K.CONSTRUCTOR, K.DESTRUCTOR,
                  K.CONVERSION_FUNCTION}
SCOPE_KINDS = {K.NAMESPACE, K.CLASS_DECL, K.STRUCT_DECL, K.UNION_DECL, K.CLASS_TEMPLATE,
               K.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION, K.LINKAGE_SPEC, K.UNEXPOSED_DECL, K.FRIEND_DECL}
DEFAULT_RETURNS = {"", "0", "0u", "0U", "0L", "0.0", "0.0f", "0.f", "false", "true", "nullptr", "NULL",
                   "{}", '""', 'L""', 'u""', "u8\"\""}
CALLBACK_NAME = re.compile(r"^on[A-Z_]|callback|handler|listener|hook", re.IGNORECASE)
CALLBACK_TYPE = re.compile(r"std::(__1::)?function<|\(\*\)\(|\(\w+::\*\)\(|Callback|Handler|Listener|Hook")
NULL_ARGS = {"nullptr", "NULL", "0", "{}"}
# Names a language construct calls without a call expression in the AST.
IMPLICIT_NAMES = {"begin", "end", "main", "swap", "get"}
# Library calls that hand their arguments on to a constructor of the class they make.
FORWARDERS = {"make_unique", "make_shared", "emplace_back", "emplace_front"}
LITERAL_KINDS = {K.INTEGER_LITERAL, K.FLOATING_LITERAL, K.CHARACTER_LITERAL, K.CXX_BOOL_LITERAL_EXPR}
CAST_KINDS = {K.CSTYLE_CAST_EXPR, K.CXX_STATIC_CAST_EXPR, K.CXX_FUNCTIONAL_CAST_EXPR}


def _register(lib):
    lib.clang_getSpecializedCursorTemplate.argtypes = [ci.Cursor]
    lib.clang_getSpecializedCursorTemplate.restype = ci.Cursor
    lib.clang_getSpecializedCursorTemplate.errcheck = ci.Cursor.from_result
    lib.clang_Cursor_isDynamicCall.argtypes = [ci.Cursor]
    lib.clang_Cursor_isDynamicCall.restype = ctypes.c_int
    lib.clang_getOverriddenCursors.argtypes = [ci.Cursor, ctypes.POINTER(ctypes.POINTER(ci.Cursor)),
                                               ctypes.POINTER(ctypes.c_uint)]
    lib.clang_getOverriddenCursors.restype = None
    lib.clang_disposeOverriddenCursors.argtypes = [ctypes.POINTER(ci.Cursor)]
    lib.clang_disposeOverriddenCursors.restype = None
    lib.clang_getNumOverloadedDecls.argtypes = [ci.Cursor]
    lib.clang_getNumOverloadedDecls.restype = ctypes.c_uint
    lib.clang_getOverloadedDecl.argtypes = [ci.Cursor, ctypes.c_uint]
    lib.clang_getOverloadedDecl.restype = ci.Cursor
    lib.clang_getOverloadedDecl.errcheck = ci.Cursor.from_result


class Unit:
    """Walks one translation unit and gathers its facts."""

    def __init__(self, root, build, lib):
        self.root = root.rstrip("/") + "/"
        self.build = build.rstrip("/") + "/"
        self.lib = lib
        self.defs = {}      # usr -> (key, file, line, flags)
        self.methods = {}   # usr -> dict (virtual methods only)
        self.refs = set()
        self.dyn = set()
        self.names = set()
        self.nullcb = set()
        self.seen = set()
        self.calls = set()    # (callee usr, file, line, column, values: constant text or None a parameter)
        self.callees = {}     # usr -> (key, file, line, parameter names)
        self.opaque = set()   # functions whose address is taken or that a forwarder may reach
        self.callee_refs = set()

    def rel(self, path):
        if path.startswith(self.build):
            return "@B/" + path[len(self.build):]
        if path.startswith(self.root):
            return path[len(self.root):]
        return None

    def norm(self, text):
        return text.replace(self.build, "@B/").replace(self.root, "@S/")

    def where(self, cursor):
        loc = cursor.location
        if loc.file is None:
            return None, 0
        return self.rel(loc.file.name), loc.line

    def pattern(self, cursor):
        for _ in range(8):
            t = self.lib.clang_getSpecializedCursorTemplate(cursor)
            if t is None or t.kind.is_invalid():
                break
            cursor = t
        return cursor

    def usr(self, cursor):
        return self.norm(self.pattern(cursor).get_usr())

    def overridden(self, cursor):
        out = ctypes.POINTER(ci.Cursor)()
        n = ctypes.c_uint(0)
        self.lib.clang_getOverriddenCursors(cursor, ctypes.byref(out), ctypes.byref(n))
        result = [out[i] for i in range(n.value)]
        for r in result:
            r._tu = cursor._tu
        if n.value:
            self.lib.clang_disposeOverriddenCursors(out)
        return result

    def qualname(self, cursor):
        parts = []
        p = cursor.semantic_parent
        while p is not None and p.kind != K.TRANSLATION_UNIT:
            parts.append(p.spelling or "(anonymous)")
            p = p.semantic_parent
        return "::".join(list(reversed(parts)) + [cursor.displayname])

    def visible(self, cursor):
        for c in (cursor, cursor.canonical):
            if any(ch.kind == K.VISIBILITY_ATTR for ch in c.get_children()):
                return True
        p = cursor.semantic_parent
        while p is not None and p.kind in (K.CLASS_DECL, K.STRUCT_DECL, K.CLASS_TEMPLATE):
            if any(ch.kind == K.VISIBILITY_ATTR for ch in p.get_children()):
                return True
            p = p.semantic_parent
        return False

    def run_by_loader(self, cursor):
        """__attribute__((constructor)), ((destructor)) or ((used)): the loader or the linker keeps it."""
        for ch in cursor.get_children():
            if ch.kind.is_attribute() and ch.kind == K.UNEXPOSED_ATTR:
                words = [t.spelling for t in ch.get_tokens()]
                if words and words[-1] in ("constructor", "destructor", "used"):
                    return True
        return False

    def body_of(self, cursor):
        for ch in cursor.get_children():
            if ch.kind == K.COMPOUND_STMT:
                return ch
        return None

    def text(self, cursor):
        return "".join(t.spelling for t in cursor.get_tokens())

    def unresolved(self, cursor):
        """The name a dependent reference will bind to once instantiated."""
        if cursor.spelling:
            return cursor.spelling
        words = [t.spelling for t in cursor.get_tokens() if re.match(r"[A-Za-z_]\w*$", t.spelling)]
        return words[-1] if cursor.kind != K.CALL_EXPR and words else None

    def null_text(self, arg):
        """'nullptr', 'NULL', '0' or '{}' where arg is such a literal (also through a macro)."""
        text = self.text(arg)
        if text:
            return text
        c = arg
        while c is not None:
            if c.kind in (K.CXX_NULL_PTR_LITERAL_EXPR, K.GNU_NULL_EXPR):
                return "NULL"
            kids = list(c.get_children())
            c = kids[0] if len(kids) == 1 and c.kind == K.UNEXPOSED_EXPR else None
        return ""

    def classify_body(self, body):
        """'empty', 'ret:TOKENS' for a default return, or 'other'."""
        stmts = list(body.get_children())
        # (void)param; statements only silence warnings.
        stmts = [s for s in stmts if not (s.kind == K.CSTYLE_CAST_EXPR and self.text(s).startswith("(void)"))]
        if not stmts:
            return "empty"
        if len(stmts) == 1 and stmts[0].kind == K.RETURN_STMT:
            value = self.text(stmts[0])[len("return"):].rstrip(";")
            calls = [c for c in stmts[0].walk_preorder() if c.kind == K.CALL_EXPR]
            # A value-initialised temporary (T(), T{}, std::wstring()) is a default; a call is not.
            if all(c.referenced is not None and c.referenced.kind == K.CONSTRUCTOR and not list(c.get_arguments())
                   for c in calls):
                value = re.sub(r"^(std::)?\w+(<[^()]*>)?(\(\)|\{\})$", "{}", value)
            if value in DEFAULT_RETURNS and not (calls and value != "{}"):
                return "ret:" + (value or "void")
        return "other"

    def trivial(self, body):
        """A body of at most one statement that calls nothing: a stub, an accessor, a setter."""
        stmts = list(body.get_children())
        if len(stmts) > 1:
            return False
        for c in body.walk_preorder():
            if c.kind == K.CALL_EXPR and c.referenced is not None and c.referenced.kind != K.CONSTRUCTOR \
                    and not c.referenced.spelling.startswith("operator"):
                return False
            if c.kind in (K.LAMBDA_EXPR, K.IF_STMT, K.FOR_STMT, K.WHILE_STMT, K.DO_STMT, K.SWITCH_STMT,
                          K.CXX_FOR_RANGE_STMT, K.CXX_TRY_STMT):
                return False
        return True

    def record_function(self, cursor):
        usr = self.usr(cursor)
        file, line = self.where(cursor)
        body = self.body_of(cursor) if cursor.is_definition() else None
        virtual = cursor.kind == K.CXX_METHOD and cursor.is_virtual_method()
        # "override" in a class template over a dependent base: what it overrides is known only
        # once instantiated, and libclang walks no instantiation.
        marked = any(ch.kind in (K.CXX_OVERRIDE_ATTR, K.CXX_FINAL_ATTR) for ch in cursor.get_children())
        unknown_base = marked and not self.overridden(cursor)
        if virtual or cursor.kind == K.DESTRUCTOR and cursor.is_virtual_method():
            info = self.methods.setdefault(usr, {"key": self.qualname(cursor), "over": [], "outside": False,
                                                 "pure": False, "body": None, "file": file, "line": line,
                                                 "dtor": cursor.kind == K.DESTRUCTOR})
            for o in self.overridden(cursor):
                ofile, _ = self.where(o)
                if ofile is None:
                    info["outside"] = True
                else:
                    info["over"].append(self.usr(o))
            info["outside"] = info["outside"] or unknown_base
            info["pure"] = info["pure"] or cursor.is_pure_virtual_method()
            if body is not None:
                info["body"] = self.classify_body(body)
                info["file"], info["line"] = file, line
        if body is not None and file is not None:
            mangled = cursor.mangled_name or ""
            flags = {
                "special": cursor.kind in (K.CONSTRUCTOR, K.DESTRUCTOR, K.CONVERSION_FUNCTION)
                or cursor.spelling.startswith("operator") or cursor.is_default_method(),
                "externc": cursor.kind == K.FUNCTION_DECL and bool(mangled) and not mangled.startswith("_Z"),
                "exported": self.visible(cursor) or self.run_by_loader(cursor),
                "virtual": virtual,
                "unknown_base": unknown_base,
                "name": cursor.spelling,
                "trivial": self.trivial(body),
            }
            self.defs[usr] = (self.qualname(cursor), file, line, flags)
        return usr, body

    def visit_decl(self, cursor):
        kind = cursor.kind
        if kind in FUNCTION_KINDS:
            usr, body = self.record_function(cursor)
            # Member initialisers and default arguments reach functions too.
            for ch in cursor.get_children():
                self.visit_expr(ch, usr, None)
        elif kind in SCOPE_KINDS or kind == K.CLASS_TEMPLATE:
            for ch in cursor.get_children():
                self.visit_decl(ch)
        else:
            for ch in cursor.get_children():
                self.visit_expr(ch, None, None)

    def add_ref(self, target, within, dynamic):
        if target is None or target.kind not in FUNCTION_KINDS:
            return
        usr = self.usr(target)
        if usr == within:
            return
        self.refs.add(usr)
        if dynamic:
            self.dyn.add(usr)

    def visit_expr(self, cursor, within, caller):
        kind = cursor.kind
        if kind in (K.CXX_METHOD, K.FUNCTION_DECL, K.FUNCTION_TEMPLATE, K.CONSTRUCTOR, K.DESTRUCTOR):
            # A local class's method: its calls count as calls of the enclosing function.
            self.record_function(cursor)
        if kind == K.CALL_EXPR:
            target = cursor.referenced
            if target is None:
                name = self.unresolved(cursor)
                if name:
                    self.names.add(name)
            else:
                self.add_ref(target, within, bool(self.lib.clang_Cursor_isDynamicCall(cursor)))
                self.check_null_callbacks(cursor, target, within)
                self.record_call(cursor, target)
        elif kind == K.MEMBER_REF_EXPR:
            target = cursor.referenced
            if target is None:
                name = self.unresolved(cursor)
                if name:
                    self.names.add(name)
            else:
                self.add_ref(target, within, bool(self.lib.clang_Cursor_isDynamicCall(cursor)))
        elif kind == K.DECL_REF_EXPR:
            target = cursor.referenced
            if target is None:
                name = self.unresolved(cursor)
                if name:
                    self.names.add(name)
            else:
                # &Class::Method dispatches like a call through the class.
                self.add_ref(target, within, target.kind == K.CXX_METHOD and target.is_virtual_method())
                if target.kind in FUNCTION_KINDS and cursor.hash not in self.callee_refs:
                    self.opaque.add(self.usr(target))
        elif kind == K.OVERLOADED_DECL_REF:
            if cursor.spelling:
                self.names.add(cursor.spelling)
            for i in range(self.lib.clang_getNumOverloadedDecls(cursor)):
                d = self.lib.clang_getOverloadedDecl(cursor, i)
                if d is not None and not d.kind.is_invalid():
                    self.add_ref(d, within, False)
        for ch in cursor.get_children():
            self.visit_expr(ch, within, caller)

    def check_null_callbacks(self, call, target, within):
        if target.kind not in (K.FUNCTION_DECL, K.CXX_METHOD, K.CONSTRUCTOR):
            return
        if target.spelling.startswith("operator"):
            return
        params = list(target.get_arguments())
        for i, arg in enumerate(call.get_arguments()):
            if i >= len(params):
                break
            text = self.null_text(arg)
            if text not in NULL_ARGS:
                continue
            p = params[i]
            ptype = p.type.get_canonical().spelling + " " + p.type.spelling
            pointee = p.type.get_canonical().get_pointee()
            if not (CALLBACK_NAME.search(p.spelling or "") or CALLBACK_TYPE.search(ptype)
                    or pointee.kind == ci.TypeKind.FUNCTIONPROTO):
                continue
            file, line = self.where(arg)
            if file is None or file.startswith("@B/"):
                continue
            tfile, _ = self.where(target)
            if tfile is None or tfile.startswith("@B/"):
                continue
            caller = self.defs.get(within, (None,))[0] if within else None
            self.nullcb.add((file, line, caller or "", self.qualname(target), p.spelling or "#%d" % i, text))

    def const_value(self, arg):
        """The text of a literal or a named constant (enumerator, const variable), else None."""
        c = arg
        for _ in range(16):
            kind = c.kind
            kids = [k for k in c.get_children() if k.kind.is_expression()]
            if kind in (K.UNEXPOSED_EXPR, K.PAREN_EXPR) and len(kids) == 1:
                c = kids[0]
            elif kind in CAST_KINDS and kids:
                c = kids[-1]
            elif kind == K.UNARY_OPERATOR and len(kids) == 1:
                words = [t.spelling for t in c.get_tokens()]
                inner = self.const_value(kids[0])
                return words[0] + inner if inner is not None and words and words[0] in ("-", "~", "!", "+") else None
            elif kind in LITERAL_KINDS:
                return self.text(c) or c.spelling or None
            elif kind == K.CXX_NULL_PTR_LITERAL_EXPR:
                return "nullptr"
            elif kind == K.GNU_NULL_EXPR:
                return "NULL"
            elif kind == K.INIT_LIST_EXPR and not kids:
                return "{}"
            elif kind == K.DECL_REF_EXPR:
                ref = c.referenced
                if ref is None:
                    return None
                if ref.kind == K.ENUM_CONSTANT_DECL:
                    return self.qualname(ref)
                if ref.kind == K.VAR_DECL and ref.type.is_const_qualified() and ref.type.kind != ci.TypeKind.LVALUEREFERENCE:
                    scope = ref.semantic_parent
                    if scope is not None and scope.kind not in FUNCTION_KINDS and scope.kind != K.LAMBDA_EXPR \
                            or any(t.spelling == "constexpr" for t in ref.get_tokens()):
                        name = self.qualname(ref)
                        # A constant of a source file's own (an unnamed namespace, or static
                        # there) is another constant in each file that spells the same name:
                        # the same only where its value is written the same (a literal), else
                        # told apart by its file.
                        file, _ = self.where(ref)
                        if file and not file.endswith((".h", ".hpp", ".inc")) and (
                                ref.linkage in (ci.LinkageKind.INTERNAL, ci.LinkageKind.UNIQUE_EXTERNAL)):
                            value = self.literal_initializer(ref)
                            name += " = %s" % value if value is not None else " (%s)" % file
                        return name
                return None
            else:
                return None
        return None

    def literal_initializer(self, var):
        """The text of a variable's initializer when it is a literal (possibly negated), else None."""
        words = [t for t in var.get_tokens()]
        spell = [t.spelling for t in words]
        for i, w in enumerate(spell):
            if w in ("=", "{"):
                rest = []
                for t in words[i + 1:]:
                    if t.spelling in (";", "}", ","):
                        break
                    rest.append(t)
                if rest and all(t.kind == ci.TokenKind.LITERAL or t.spelling in ("-", "+", "~") for t in rest):
                    return " ".join(t.spelling for t in rest)
                return None
        return None

    def defaults_of(self, target):
        """Per parameter: the constant its default argument gives, '?' for another default, None for none."""
        out = []
        decls = [list(d.get_arguments()) for d in (target, target.canonical)]
        for i in range(len(decls[0])):
            value = None
            for params in decls:
                if i < len(params):
                    exprs = [k for k in params[i].get_children() if k.kind.is_expression()]
                    if exprs:
                        v = self.const_value(exprs[-1])
                        value = v if v is not None else "?"
                        break
            out.append(value)
        return out

    def callable_target(self, target):
        if target.kind not in (K.FUNCTION_DECL, K.CXX_METHOD, K.CONSTRUCTOR, K.FUNCTION_TEMPLATE):
            return False
        if target.spelling.startswith("operator") or target.spelling in IMPLICIT_NAMES:
            return False
        if target.kind == K.CONSTRUCTOR and (target.is_copy_constructor() or target.is_move_constructor()):
            return False
        file, _ = self.where(target)
        return file is not None and not file.startswith("@B/")

    def add_call(self, call, target, args):
        usr = self.usr(target)
        params = list(target.get_arguments())
        if not params:
            return
        defaults = self.defaults_of(target)
        values = []
        for i, p in enumerate(params):
            arg = args[i] if i < len(args) else None
            # A default argument the call leaves out shows as an expression without a place.
            if arg is None or arg.extent.start.file is None:
                d = defaults[i]
                values.append(None if d in (None, "?") else d)
            else:
                values.append(self.const_value(arg))
        file, line = self.where(call)
        if file is None or file.startswith("@B/"):
            return
        if usr not in self.callees:
            dfile, dline = self.where(self.pattern(target))
            self.callees[usr] = (self.qualname(self.pattern(target)), dfile, dline,
                                 tuple(p.spelling or "#%d" % i for i, p in enumerate(params)))
        self.calls.add((usr, file, line, call.location.column, tuple(values)))

    def forwarded_class(self, call):
        """The class a forwarding library call constructs (make_unique<T>, emplace_back of a T)."""
        t = call.type.get_canonical()
        if call.spelling in ("make_unique", "make_shared"):
            if t.get_num_template_arguments() < 1:
                return None
            t = t.get_template_argument_type(0)
        elif t.kind == ci.TypeKind.LVALUEREFERENCE:
            t = t.get_pointee()
        elif t.kind != ci.TypeKind.VOID:
            return None
        if t.kind == ci.TypeKind.VOID:
            # C++14 emplace_back answers nothing: the container's element type.
            obj = next(iter(call.get_children()), None)
            if obj is None:
                return None
            ct = obj.type.get_canonical()
            if ct.get_num_template_arguments() < 1:
                return None
            t = ct.get_template_argument_type(0)
        d = t.get_declaration()
        return d if d is not None and not d.kind.is_invalid() and d.kind in (K.CLASS_DECL, K.STRUCT_DECL) else None

    def record_call(self, call, target):
        kids = list(call.get_children())
        if kids:
            c = kids[0]
            while c.kind == K.UNEXPOSED_EXPR:
                inner = list(c.get_children())
                if len(inner) != 1:
                    break
                c = inner[0]
            if c.kind in (K.DECL_REF_EXPR, K.MEMBER_REF_EXPR):
                self.callee_refs.add(c.hash)
        args = list(call.get_arguments())
        if target.spelling in FORWARDERS and target.kind in (K.FUNCTION_DECL, K.CXX_METHOD):
            cls = self.forwarded_class(call)
            if cls is None:
                return
            ctors = [k for k in cls.get_children() if k.kind == K.CONSTRUCTOR and self.callable_target(k)]
            # Inherited constructors (using Base::Base) take the call on to the base's: which one
            # is not worked out, so each of them counts as called with unknown arguments.
            for k in cls.get_children():
                if k.kind == K.USING_DECLARATION:
                    for r in k.get_children():
                        base = r.referenced
                        if r.kind == K.OVERLOADED_DECL_REF:
                            for i in range(self.lib.clang_getNumOverloadedDecls(r)):
                                d = self.lib.clang_getOverloadedDecl(r, i)
                                if d is not None and not d.kind.is_invalid() and d.kind in FUNCTION_KINDS:
                                    self.opaque.add(self.usr(d))
                        elif base is not None and base.kind in (K.CONSTRUCTOR, K.FUNCTION_TEMPLATE):
                            self.opaque.add(self.usr(base))
                        elif base is not None and base.kind in (K.CLASS_DECL, K.STRUCT_DECL, K.CLASS_TEMPLATE):
                            for c in base.get_children():
                                if c.kind == K.CONSTRUCTOR:
                                    self.opaque.add(self.usr(c))
            fits = []
            for k in ctors:
                params = list(k.get_arguments())
                required = sum(1 for i, d in enumerate(self.defaults_of(k)) if d is None)
                if required <= len(args) <= len(params):
                    fits.append(k)
            if len(fits) == 1:
                self.add_call(call, fits[0], args)
            else:
                for k in fits:
                    self.opaque.add(self.usr(k))
            return
        if self.callable_target(target):
            self.add_call(call, target, args)

    def run(self, tu):
        for c in tu.cursor.get_children():
            file, _ = self.where(c)
            if file is None:
                continue
            self.visit_decl(c)


def parse_args_of(entry):
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    out, skip = [], False
    for a in args[1:]:
        if skip:
            skip = False
            continue
        if a in ("-o", "-c"):
            skip = True
            continue
        if a == entry["file"] or a.startswith("-Werror"):
            continue
        out.append(a)
    return out + ["-w", "-Wno-error"]


_hashes = {}


def file_hash(path):
    h = _hashes.get(path)
    if h is None:
        try:
            with open(path, "rb") as f:
                h = hashlib.sha1(f.read()).hexdigest()
        except OSError:
            h = "missing"
        _hashes[path] = h
    return h


_lib = None


def analyse(job):
    entry, root, build, cache = job
    global _lib
    args = parse_args_of(entry)
    norm = lambda s: s.replace(build.rstrip("/") + "/", "@B/").replace(root.rstrip("/") + "/", "@S/")
    key = hashlib.sha1(json.dumps([TOOL_VERSION, norm(entry["file"]), [norm(a) for a in args]]).encode()).hexdigest()
    cpath = os.path.join(cache, key[:2], key) if cache else None
    if cpath and os.path.exists(cpath):
        try:
            with open(cpath, "rb") as f:
                stored = pickle.loads(zlib.decompress(f.read()))
            if all(file_hash(p.replace("@B/", build.rstrip("/") + "/").replace("@S/", root.rstrip("/") + "/")) == h
                   for p, h in stored["deps"]):
                return stored["facts"]
        except Exception:
            pass
    if _lib is None:
        _lib = ci.conf.lib
        _register(_lib)
    index = ci.Index.create()
    os.chdir(entry["directory"])
    try:
        tu = index.parse(entry["file"], args)
    except ci.TranslationUnitLoadError as e:
        return {"errors": ["%s: %s" % (norm(entry["file"]), e)]}
    errors = [norm(str(d)) for d in tu.diagnostics if d.severity >= ci.Diagnostic.Error]
    unit = Unit(root, build, _lib)
    try:
        unit.run(tu)
    except Exception as e:  # a fault of the tool on this unit: reported, never half-counted
        import traceback
        return {"errors": ["%s: %s" % (norm(entry["file"]), traceback.format_exc())]}
    facts = {"defs": unit.defs, "methods": unit.methods, "refs": unit.refs, "dyn": unit.dyn,
             "names": unit.names, "nullcb": unit.nullcb, "calls": unit.calls, "callees": unit.callees,
             "opaque": unit.opaque, "errors": errors[:5]}
    if cpath and not errors:
        deps = [entry["file"]] + [inc.include.name for inc in tu.get_includes()]
        deps = sorted(set(os.path.normpath(os.path.join(entry["directory"], d)) for d in deps))
        stored = {"deps": [(norm(d), file_hash(d)) for d in deps], "facts": facts}
        os.makedirs(os.path.dirname(cpath), exist_ok=True)
        tmp = cpath + ".%d" % os.getpid()
        with open(tmp, "wb") as f:
            f.write(zlib.compress(pickle.dumps(stored), 3))
        os.replace(tmp, cpath)
    return facts


def excluded(rel):
    return bool(EXCLUDED_DIRS.intersection(rel.split("/")[:-1]))


def token_names(path):
    try:
        with open(path, errors="replace") as f:
            return set(re.findall(r"[A-Za-z_]\w*", f.read()))
    except OSError:
        return set()


def constant_arguments(calls, callees, opaque, methods, names, ancestors, outside):
    """Parameters for which every product call of the function passes the same constant."""
    # A virtual's calls reach every override: the family is counted under its root.
    def group(usr):
        if usr not in methods:
            return usr
        roots = sorted(u for u in {usr} | ancestors(usr) if not methods.get(u, {}).get("over"))
        return roots[0] if roots else usr

    sites = {}
    for usr, file, line, column, values in calls:
        if excluded(file):
            continue
        sites.setdefault(group(usr), {})[(file, line, column)] = values
    members = {}
    for usr in callees:
        members.setdefault(group(usr), set()).add(usr)
    out = []
    for g, at in sites.items():
        family = members.get(g, {g})
        info = callees.get(g) or callees[sorted(family)[0]]
        key, file, line, pnames = info
        if file is None or file.startswith("@B/") or excluded(file):
            continue
        if family & opaque or g in opaque:
            continue
        if any(u in methods and outside(u) for u in family):
            continue
        if key.split("(")[0].split("::")[-1] in names:
            continue
        arity = min(len(v) for v in at.values())
        for i in range(arity):
            seen = {v[i] for v in at.values()}
            if len(seen) != 1 or None in seen:
                continue
            value = seen.pop()
            out.append(("constant-argument", "%s [%s]" % (key, pnames[i] if i < len(pnames) else "#%d" % i),
                        "%s:%d" % (file, line), "%d call%s, %s" % (len(at), "" if len(at) == 1 else "s", value)))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--build", required=True)
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    ap.add_argument("--cache", default=None)
    ap.add_argument("--only", help="analyse only units whose path matches this expression (debugging)")
    opts = ap.parse_args()
    root = os.path.realpath(opts.root) + "/"
    build = os.path.realpath(opts.build) + "/"
    with open(os.path.join(build, "compile_commands.json")) as f:
        commands = json.load(f)
    units, generated = {}, []
    for e in commands:
        path = os.path.realpath(os.path.join(e["directory"], e["file"]))
        if path.startswith(build):
            if "cmake_pch" not in path and "/tests/" not in path:
                generated.append(path)
            continue
        if not path.startswith(root) or excluded(path[len(root):]):
            continue
        if opts.only and not re.search(opts.only, path):
            continue
        units.setdefault(path, dict(e, file=path))
    jobs = [(units[p], root, build, opts.cache) for p in sorted(units)]
    with multiprocessing.Pool(max(1, opts.jobs)) as pool:
        results = pool.map(analyse, jobs, chunksize=1)

    defs, methods, refs, dyn, names, nullcb, errors = {}, {}, set(), set(), set(), set(), []
    calls, callees, opaque = set(), {}, set()
    for r in results:
        errors += r.get("errors", [])
        if "defs" not in r:
            continue
        defs.update(r["defs"])
        for usr, m in r["methods"].items():
            cur = methods.setdefault(usr, dict(m, over=list(m["over"])))
            cur["over"] = sorted(set(cur["over"]) | set(m["over"]))
            cur["outside"] = cur["outside"] or m["outside"]
            cur["pure"] = cur["pure"] or m["pure"]
            if m["body"] is not None:
                cur["body"], cur["file"], cur["line"] = m["body"], m["file"], m["line"]
        refs |= r["refs"]
        dyn |= r["dyn"]
        names |= r["names"]
        nullcb |= r["nullcb"]
        calls |= r["calls"]
        callees.update(r["callees"])
        opaque |= r["opaque"]
    if errors:
        for e in errors:
            print("error: " + e, file=sys.stderr)
        sys.exit(2)
    for g in generated:
        names |= token_names(g)

    test_names = set()
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames[:] = [d for d in dirnames if not d.startswith(".") and os.path.join(dirpath, d) + "/" != build
                       and not d.startswith("build")]
        rel = os.path.relpath(dirpath, root)
        if excluded(rel + "/x") or os.path.basename(dirpath) in EXCLUDED_DIRS:
            for fn in filenames:
                if fn.endswith((".cpp", ".h", ".hpp", ".cc")):
                    test_names |= token_names(os.path.join(dirpath, fn))

    def ancestors(usr, seen=None):
        seen = seen if seen is not None else set()
        for o in methods.get(usr, {}).get("over", []):
            if o not in seen:
                seen.add(o)
                ancestors(o, seen)
        return seen

    def outside(usr):
        return any(methods.get(u, {}).get("outside") for u in {usr} | ancestors(usr))

    lines = {}

    def spelled_at(name, file, line):
        """False where a macro wrote the definition: its name is not on the line it is expanded at."""
        if file not in lines:
            try:
                with open(os.path.join(root, file), errors="replace") as f:
                    lines[file] = f.read().split("\n")
            except OSError:
                lines[file] = []
        text = lines[file][line - 1] if 0 < line <= len(lines[file]) else ""
        return name in text

    out = []
    for usr, (key, file, line, flags) in defs.items():
        if file.startswith("@B/") or excluded(file):
            continue
        if flags["special"] or flags["externc"] or flags["exported"] or flags["name"] in IMPLICIT_NAMES \
                or flags["trivial"] or flags["unknown_base"]:
            continue
        if usr in refs or flags["name"] in names or not spelled_at(flags["name"], file, line):
            continue
        if flags["virtual"] and (outside(usr) or ({usr} | ancestors(usr)) & dyn):
            continue
        out.append(("uncalled", key, "%s:%d" % (file, line), "tests" if flags["name"] in test_names else "none"))

    for file, line, caller, callee, param, text in nullcb:
        if excluded(file):
            continue
        out.append(("null-callback", "%s -> %s [%s]" % (caller or "(file scope)", callee, param),
                    "%s:%d" % (file, line), text))

    # Overrides of a dependent base are matched to a root by name only.
    unknown_names = {flags["name"] for _, _, _, flags in defs.values() if flags["unknown_base"]}
    children = {}
    for usr, m in methods.items():
        for o in m["over"]:
            children.setdefault(o, []).append(usr)
    for usr, m in methods.items():
        if m["over"] or m["outside"] or m["dtor"] or m["file"] is None:
            continue
        if m["file"].startswith("@B/") or excluded(m["file"]):
            continue
        if m["key"].split("(")[0].split("::")[-1] in unknown_names:
            continue
        family, todo = [], [usr]
        while todo:
            u = todo.pop()
            if u in family:
                continue
            family.append(u)
            todo += children.get(u, [])
        bodies = [methods[u]["body"] for u in family if methods[u]["body"] is not None]
        unknown = [u for u in family if methods[u]["body"] is None and not methods[u]["pure"]]
        if unknown:
            continue
        if not bodies:
            detail = "pure, no override"
        elif len(set(bodies)) == 1 and bodies[0] != "other":
            detail = "%d bod%s, all %s" % (len(bodies), "y" if len(bodies) == 1 else "ies", bodies[0])
        else:
            continue
        out.append(("empty-virtual", m["key"], "%s:%d" % (m["file"], m["line"]), detail))

    out += constant_arguments(calls, callees, opaque, methods, names, ancestors, outside)

    for kind, key, where, detail in sorted(out):
        print("%s\t%s\t%s\t%s" % (kind, key, where, detail))


if __name__ == "__main__":
    main()

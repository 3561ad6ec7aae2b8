#!/usr/bin/env python3
"""Generates the bound element classes of every schema from its table file.

One table file per schema (TOML); the directory that holds it names the schema
group. For each schema the generator writes <out>/schemas/<group>/<prefix>.h and
<prefix>.cpp. The shared behaviour of the classes lives in the framework
(xml/inc/QV_XMLGenerated*.h): a generated class is its members and its tables.

    generate.py --out DIR [--counts] [--lint-only] TABLE.toml...

Every table is linted first; a lint error stops the run with exit status 1, so
a broken table never reaches the compiler. --counts prints per schema the
numbers of classes, attribute names, enumeration lists and constants.
"""

import argparse
import os
import re
import sys
import tomllib

# Value types: C++ class, whether the type has an unset state, and the C++
# literal of a schema starting value (None: the type takes no literal start).
VALUE_TYPES = {
    "Binary": ("XMLPD_Binary", True, None),
    "Boolean": ("XMLPD_Boolean", False, "bool"),
    "CString": ("XMLPD_CString", True, None),
    "Date": ("XMLPD_Date", True, None),
    "DateTime": ("XMLPD_DateTime", True, None),
    "Integer": ("XMLPD_Integer", False, "int"),
    "Matrix": ("XMLPD_Matrix", False, None),
    "NMTOKEN": ("XMLPD_NMTOKEN", True, "enum"),
    "Real": ("XMLPD_Real", False, "float"),
    "RealList": ("XMLPD_RealList", True, None),
    "Rect": ("XMLPD_Rect", True, None),
    "Time": ("XMLPD_Time", True, None),
    "URI": ("XMLPD_URI", True, None),
    "WString": ("XMLPD_WString", True, None),
    "XYPair": ("XMLPD_XYPair", True, None),
}

# Only values that cannot be unset are ever created on first set: that is how
# such an attribute can be absent.
FIRST_SET_TYPES = {"Integer", "Boolean", "Real"}

DOM_BASE = "QV_XMLBasedObject_DOM"

SCHEMA_KEYS = {"prefix", "namespace", "expect", "class"}
CLASS_KEYS = {"element", "base", "attributes", "children"}
ATTR_KEYS = {"name", "type", "store", "required", "start", "enum"}
CHILD_KEYS = {"element", "occurs"}
EXPECT_KEYS = {"classes", "attribute_names", "enum_lists", "enum_constants"}

IDENT_RE = re.compile(r"[A-Za-z_][A-Za-z0-9_]*\Z")
NAME_RE = re.compile(r"[A-Za-z_][A-Za-z0-9_.\-]*\Z")


class LintError(Exception):
    pass


def mangle(identifier):
    """Makes a C++ identifier that the language does not reserve.

    Characters that cannot stand in an identifier become '_'; every double
    underscore (reserved anywhere in a name) becomes '_U_', applied until none
    is left, so '_private' after 'qn_' gives 'qn_U_private' in every class.
    """
    ident = re.sub(r"[^A-Za-z0-9_]", "_", identifier)
    while "__" in ident:
        ident = ident.replace("__", "_U_", 1)
    if ident[0].isdigit():
        ident = "N" + ident
    return ident


def check_keys(entry, allowed, where, what):
    """A table whose keys are all among the allowed ones."""
    if not isinstance(entry, dict):
        raise LintError(f"{where}: {what} is a table of keys")
    unknown = set(entry) - allowed
    if unknown:
        raise LintError(f"{where}: unknown keys {sorted(unknown)}")


class Attribute:
    def __init__(self, cls, entry, where):
        check_keys(entry, ATTR_KEYS, where, "an attribute")
        self.cls = cls
        self.name = entry.get("name")
        # A name may carry a prefix of its own; unprefixed names take the schema's.
        prefix, _, local = self.name.rpartition(":") if isinstance(self.name, str) else ("", "", None)
        if not isinstance(local, str) or not NAME_RE.match(local) or (prefix and not IDENT_RE.match(prefix)):
            raise LintError(f"{where}: attribute name missing or not a name: {self.name!r}")
        self.local = local
        where = f"{where} ({self.name})"
        self.type = entry.get("type")
        if self.type not in VALUE_TYPES:
            raise LintError(f"{where}: unknown value type {self.type!r}")
        self.cpp_type, can_be_unset, start_kind = VALUE_TYPES[self.type]
        self.store = entry.get("store", "inline")
        if self.store not in ("inline", "first_set"):
            raise LintError(f"{where}: store must be 'inline' or 'first_set'")
        self.first_set = self.store == "first_set"
        self.required = entry.get("required", False)
        if not isinstance(self.required, bool):
            raise LintError(f"{where}: required must be true or false")
        if self.first_set and self.type not in FIRST_SET_TYPES:
            raise LintError(f"{where}: only Integer, Boolean and Real can be created on first set "
                            f"(a {self.type} has its own unset state)")
        if self.first_set and self.required:
            raise LintError(f"{where}: a required attribute is inline")
        self.enum = entry.get("enum")
        if self.enum is not None:
            if self.type != "NMTOKEN":
                raise LintError(f"{where}: only token attributes have enumerations")
            if not self.enum or not all(isinstance(v, str) and v for v in self.enum):
                raise LintError(f"{where}: enumeration must be a non-empty list of tokens")
            # Constants are interned from their bytes as they stand, which is
            # the one spelling of a text only where it is plain ASCII.
            for v in self.enum:
                if not all("!" <= ch <= "~" for ch in v):
                    raise LintError(f"{where}: enumeration value {v!r} is not printable ASCII")
            if self.enum[-1] != "Unknown":
                raise LintError(f"{where}: enumeration must end with \"Unknown\"")
            if len(set(self.enum)) != len(self.enum):
                raise LintError(f"{where}: enumeration repeats a value")
            consts = [self.constant_ident(v) for v in self.enum]
            if len(set(consts)) != len(consts):
                raise LintError(f"{where}: enumeration values mangle to the same identifier")
        self.start = entry.get("start")
        if self.start is not None:
            if self.first_set:
                raise LintError(f"{where}: a value created on first set has no starting value")
            if start_kind is None:
                raise LintError(f"{where}: a {self.type} takes no starting value")
            if start_kind == "bool" and not isinstance(self.start, bool):
                raise LintError(f"{where}: Boolean start must be true or false")
            if start_kind == "int" and (isinstance(self.start, bool) or not isinstance(self.start, int)
                                        or not -2**31 <= self.start < 2**31):
                raise LintError(f"{where}: Integer start must be a 32-bit integer")
            if start_kind == "float" and (isinstance(self.start, bool)
                                          or not isinstance(self.start, (int, float))):
                raise LintError(f"{where}: Real start must be a number")
            if start_kind == "enum":
                if self.enum is None or self.start not in self.enum:
                    raise LintError(f"{where}: token start {self.start!r} is not in its enumeration")
        self.qname = self.name if prefix else f"{cls.schema.prefix}:{self.name}"
        self.member = mangle("m_" + local)
        self.qn = mangle("qn_" + local)

    def constant_ident(self, value):
        return mangle(f"en_{self.local}_{value}")

    def initializer(self):
        """The default member initializer that gives the starting value."""
        if self.start is None:
            return ""
        if self.type == "NMTOKEN":
            return "{" + self.constant_ident(self.start) + "}"
        if self.type == "Boolean":
            return "{" + ("true" if self.start else "false") + "}"
        if self.type == "Real":
            return "{" + repr(float(self.start)) + "}"
        return "{" + str(self.start) + "}"


class Child:
    def __init__(self, cls, entry, where):
        check_keys(entry, CHILD_KEYS, where, "a child")
        self.element = entry.get("element")
        if not isinstance(self.element, str) or ":" not in self.element:
            raise LintError(f"{where}: child element must be a qualified name")
        self.occurs = entry.get("occurs")
        if self.occurs not in ("one", "list"):
            raise LintError(f"{where} ({self.element}): occurs must be 'one' or 'list'")
        self.cls = cls
        self.target = None  # resolved ElementClass
        self.member = mangle("c_" + self.element.split(":", 1)[1])


class ElementClass:
    def __init__(self, schema, entry, index):
        self.schema = schema
        where = f"{schema.path}: class #{index + 1}"
        check_keys(entry, CLASS_KEYS, where, "a class")
        self.local = entry.get("element")
        if not isinstance(self.local, str) or not NAME_RE.match(self.local):
            raise LintError(f"{where}: element name missing or not a name")
        where = f"{where} ({self.local})"
        self.qname = f"{schema.prefix}:{self.local}"
        self.cpp = mangle(f"{schema.prefix}_{self.local}")
        self.base_name = entry.get("base")
        self.base = None
        self.attributes = [Attribute(self, a, f"{where} attribute #{i + 1}")
                           for i, a in enumerate(entry.get("attributes", []))]
        self.children = [Child(self, c, f"{where} child #{i + 1}")
                         for i, c in enumerate(entry.get("children", []))]
        seen = {}
        for a in self.attributes:
            if a.name in seen:
                raise LintError(f"{where}: attribute {a.name} declared twice")
            seen[a.name] = a
        idents = ([a.member for a in self.attributes] + [a.qn for a in self.attributes]
                  + [c.member for c in self.children]
                  + [a.constant_ident(v) for a in self.attributes for v in (a.enum or [])])
        dup = {i for i in idents if idents.count(i) > 1}
        if dup:
            raise LintError(f"{where}: members collide after mangling: {sorted(dup)}")
        self.where = where

    def chain(self):
        c = self
        while c is not None:
            yield c
            c = c.base


class Schema:
    def __init__(self, path):
        self.path = path
        self.group = os.path.basename(os.path.dirname(os.path.abspath(path)))
        with open(path, "rb") as f:
            try:
                data = tomllib.load(f)
            except tomllib.TOMLDecodeError as e:
                raise LintError(f"{path}: {e}")
        check_keys(data, SCHEMA_KEYS, path, "a schema")
        self.prefix = data.get("prefix")
        if not isinstance(self.prefix, str) or not IDENT_RE.match(self.prefix):
            raise LintError(f"{path}: prefix missing or not an identifier")
        self.namespace = data.get("namespace")
        if not isinstance(self.namespace, str) or not self.namespace:
            raise LintError(f"{path}: namespace name missing")
        self.expect = data.get("expect", {})
        if set(self.expect) - EXPECT_KEYS:
            raise LintError(f"{path}: unknown expect keys {sorted(set(self.expect) - EXPECT_KEYS)}")
        self.classes = [ElementClass(self, c, i) for i, c in enumerate(data.get("class", []))]
        if not self.classes:
            raise LintError(f"{path}: no classes")
        self.by_qname = {}
        for c in self.classes:
            if c.qname in self.by_qname:
                raise LintError(f"{c.where}: element declared twice")
            self.by_qname[c.qname] = c
        cpp = [c.cpp for c in self.classes]
        if len(set(cpp)) != len(cpp):
            raise LintError(f"{path}: class names collide after mangling")
        stem = os.path.splitext(os.path.basename(path))[0]
        if stem != self.prefix:
            raise LintError(f"{path}: the table file must be named after its prefix ({self.prefix}.toml)")
        self.header = f"schemas/{self.group}/{self.prefix}.h"
        self.source = f"schemas/{self.group}/{self.prefix}.cpp"

    def counts(self):
        enums = [a for c in self.classes for a in c.attributes if a.enum]
        return {
            "classes": len(self.classes),
            "attribute_names": sum(len(c.attributes) for c in self.classes),
            "enum_lists": len(enums),
            "enum_constants": sum(len(a.enum) for a in enums),
        }


def resolve(schemas):
    by_prefix = {}
    for s in schemas:
        if s.prefix in by_prefix:
            raise LintError(f"{s.path}: prefix {s.prefix} already used by {by_prefix[s.prefix].path}")
        by_prefix[s.prefix] = s
    for s in schemas:
        for c in s.classes:
            if c.base_name is not None:
                if c.base_name not in s.by_qname:
                    raise LintError(f"{c.where}: base {c.base_name} is not an element of this schema")
                c.base = s.by_qname[c.base_name]
            seen = set()
            for ch in c.children:
                prefix = ch.element.split(":", 1)[0]
                other = by_prefix.get(prefix)
                if other is None or ch.element not in other.by_qname:
                    raise LintError(f"{c.where}: child {ch.element} is not an element of a known schema")
                if ch.element in seen:
                    raise LintError(f"{c.where}: child {ch.element} declared twice")
                seen.add(ch.element)
                ch.target = other.by_qname[ch.element]
        for c in s.classes:
            visited = set()
            for b in c.chain():
                if b.qname in visited:
                    raise LintError(f"{c.where}: base classes form a cycle")
                visited.add(b.qname)
            # The schema base classes' members follow the class's own in every
            # walk; a name repeated down the chain would never be reached there.
            own = {a.name for a in c.attributes}
            for b in list(c.chain())[1:]:
                clash = own & {a.name for a in b.attributes}
                if clash:
                    raise LintError(f"{c.where}: attributes {sorted(clash)} hide those of {b.qname}")
        for key, value in s.expect.items():
            actual = s.counts()[key]
            if actual != value:
                raise LintError(f"{s.path}: {key} is {actual}, the table expects {value}")
    # A cycle of schema headers cannot be compiled: each header includes the
    # headers of the schemas whose classes it holds as children.
    deps = {s.prefix: {ch.target.schema.prefix for c in s.classes for ch in c.children} - {s.prefix}
            for s in schemas}

    def visit(p, stack):
        if p in stack:
            raise LintError("schema headers include each other: " + " -> ".join(stack + [p]))
        for d in sorted(deps[p]):
            visit(d, stack + [p])
    for p in deps:
        visit(p, [])


def ordered_for_definition(schema):
    """Registration order, moved only where a base must precede its class."""
    done, out = set(), []

    def emit(c):
        if c.qname in done:
            return
        if c.base is not None:
            emit(c.base)
        done.add(c.qname)
        out.append(c)
    for c in schema.classes:
        emit(c)
    return out


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def generate_header(s):
    value_headers = sorted({a.cpp_type for c in s.classes for a in c.attributes})
    other = sorted({ch.target.schema.header for c in s.classes for ch in c.children
                    if ch.target.schema is not s})
    out = [
        "// Generated by schemas/generator/generate.py from "
        f"schemas/{s.group}/{os.path.basename(s.path)}. Do not edit.",
        "#pragma once",
        "",
        "#include <cstdint>",
        "#include <memory>",
        "",
        '#include "xml/inc/QV_XMLGeneratedObject.h"',
    ]
    out += [f'#include "xml/inc/{h}.h"' for h in value_headers]
    out += [f'#include "{h}"' for h in other]
    out.append("")
    out += [f"class {c.cpp};" for c in s.classes]
    out.append("")
    for c in ordered_for_definition(s):
        base = c.base.cpp if c.base else DOM_BASE
        out.append(f"class {c.cpp} : public QV_XMLGeneratedObject<{c.cpp}, {base}> {{")
        out.append("public:")
        out.append("    static QV_XMLQName classID;")
        out.append("    static int32_t registrationID;")
        for a in c.attributes:
            out.append(f"    static QV_XMLQName {a.qn};")
        for a in c.attributes:
            for v in a.enum or []:
                out.append(f"    static XMLPD_NMTOKEN {a.constant_ident(v)};")
        out.append("")
        for a in c.attributes:
            if a.first_set:
                out.append(f"    std::unique_ptr<{a.cpp_type}> {a.member};")
            else:
                out.append(f"    {a.cpp_type} {a.member}{a.initializer()};")
        for ch in c.children:
            holder = "QV_XMLGeneratedOne" if ch.occurs == "one" else "QV_XMLGeneratedList"
            out.append(f"    {holder}<{ch.target.cpp}> {ch.member};")
        out += [
            "",
            f"    explicit {c.cpp}(QV_QuorinParser& parser);",
            f"    explicit {c.cpp}(QV_XMLAttributeList& attributes);",
            f"    {c.cpp}(const {c.cpp}& source);",
            f"    {c.cpp}(const {c.cpp}& source, const QV_XMLQNameSet& excluded);",
            f"    ~{c.cpp}() override;",
            f"    {c.cpp}& operator=(const {c.cpp}&) = delete;",
            "",
            "    static const QV_XMLGeneratedClassInfo& classInfo();",
            "",
            "protected:",
            "    // Members at their starting values, no attribute read: the start of",
            "    // every constructor that reads attributes, also of derived classes'.",
            f"    explicit {c.cpp}(const QV_XMLQName& derivedClassID);",
            "};",
            "",
        ]
    out += [
        f"// Registers the prefix {cpp_string(s.prefix)} with {cpp_string(s.namespace)}, then every class.",
        f"class {s.prefix}_NameSpaceRegistrar {{",
        "public:",
        f"    {s.prefix}_NameSpaceRegistrar();",
        "};",
        "",
    ]
    return "\n".join(out)


def generate_source(s):
    out = [
        "// Generated by schemas/generator/generate.py from "
        f"schemas/{s.group}/{os.path.basename(s.path)}. Do not edit.",
        f'#include "{s.header}"',
        "",
    ]
    for c in s.classes:
        out.append(f"QV_XMLQName {c.cpp}::classID;")
        out.append(f"int32_t {c.cpp}::registrationID = 0;")
        for a in c.attributes:
            out.append(f"QV_XMLQName {c.cpp}::{a.qn};")
        for a in c.attributes:
            for v in a.enum or []:
                out.append(f"XMLPD_NMTOKEN {c.cpp}::{a.constant_ident(v)};")
    out.append("")
    out.append("namespace {")
    out.append("")
    for c in ordered_for_definition(s):
        if c.attributes:
            out.append(f"const QV_XMLGeneratedAttribute {c.cpp}_attributes[] = {{")
            for a in c.attributes:
                kind = "QV_XMLGeneratedFirstSet" if a.first_set else "QV_XMLGeneratedInline"
                req = "true" if a.required else "false"
                out.append(f"    {kind}<&{c.cpp}::{a.member}>(&{c.cpp}::{a.qn}, {req}),")
            out.append("};")
        if c.children:
            out.append(f"const QV_XMLGeneratedChild {c.cpp}_children[] = {{")
            for ch in c.children:
                out.append(f"    QV_XMLGeneratedChildOf<&{c.cpp}::{ch.member}>(),")
            out.append("};")
        base = f"&{c.base.cpp}_info" if c.base else "nullptr"
        attrs = f"{c.cpp}_attributes, {len(c.attributes)}" if c.attributes else "nullptr, 0"
        kids = f"{c.cpp}_children, {len(c.children)}" if c.children else "nullptr, 0"
        out.append(f"const QV_XMLGeneratedClassInfo {c.cpp}_info = "
                   f"{{&{c.cpp}::classID, {base}, {attrs}, {kids}}};")
        out.append("")
    out.append("}  // namespace")
    out.append("")
    for c in s.classes:
        base = f"QV_XMLGeneratedObject<{c.cpp}, {c.base.cpp if c.base else DOM_BASE}>"
        out += [
            f"const QV_XMLGeneratedClassInfo& {c.cpp}::classInfo() {{ return {c.cpp}_info; }}",
            f"{c.cpp}::{c.cpp}(const QV_XMLQName& derivedClassID) : {base}(derivedClassID) {{}}",
            f"{c.cpp}::{c.cpp}(QV_QuorinParser& parser) : {c.cpp}(classID) {{ xboHandleAttributes(parser); }}",
            f"{c.cpp}::{c.cpp}(QV_XMLAttributeList& attributes) : {c.cpp}(classID) "
            "{ xboHandleXMLAttributes(attributes); }",
            f"{c.cpp}::{c.cpp}(const {c.cpp}& source) : {base}(source) "
            f"{{ QV_XMLGeneratedCopy({c.cpp}_info, *this, source, nullptr); }}",
            f"{c.cpp}::{c.cpp}(const {c.cpp}& source, const QV_XMLQNameSet& excluded) : "
            f"{base}(source, excluded) {{ QV_XMLGeneratedCopy({c.cpp}_info, *this, source, &excluded); }}",
            f"{c.cpp}::~{c.cpp}() = default;",
            "",
        ]
    # One explicit, deterministic start-up sequence: the namespace first, then
    # per class its registration, its class id, and its attribute names each
    # followed by its enumeration constants.
    out.append("namespace {")
    out.append("")
    out.append(f"const QV_XMLGeneratedRegistration {s.prefix}_registrations[] = {{")
    for c in s.classes:
        out.append(f"    QV_XMLGeneratedRegisterClass({cpp_string(c.qname)}, &{c.cpp}::createFromXML, "
                   f"&{c.cpp}::createFromBinary, &{c.cpp}::registrationID),")
        out.append(f"    QV_XMLGeneratedRegisterName({cpp_string(c.qname)}, &{c.cpp}::classID),")
        for a in c.attributes:
            out.append(f"    QV_XMLGeneratedRegisterName({cpp_string(a.qname)}, &{c.cpp}::{a.qn}),")
            for v in a.enum or []:
                out.append(f"    QV_XMLGeneratedRegisterConstant({cpp_string(v)}, "
                           f"&{c.cpp}::{a.constant_ident(v)}),")
    out.append("};")
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out += [
        f"{s.prefix}_NameSpaceRegistrar::{s.prefix}_NameSpaceRegistrar() {{",
        f"    QV_XMLGeneratedRegisterNameSpace({cpp_string(s.prefix)}, u{cpp_string(s.namespace)});",
        f"    QV_XMLGeneratedRegisterAll({s.prefix}_registrations, "
        f"sizeof({s.prefix}_registrations) / sizeof({s.prefix}_registrations[0]));",
        "}",
        "",
        f"{s.prefix}_NameSpaceRegistrar {s.prefix}_nameSpaceRegistrar;",
        "",
    ]
    return "\n".join(out)


def write_if_changed(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", help="directory that receives schemas/<group>/<prefix>.{h,cpp}")
    ap.add_argument("--counts", action="store_true", help="print the counts of every schema")
    ap.add_argument("--lint-only", action="store_true", help="check the tables, write nothing")
    ap.add_argument("tables", nargs="+")
    args = ap.parse_args(argv)
    try:
        schemas = [Schema(p) for p in args.tables]
        resolve(schemas)
    except LintError as e:
        print(f"schema lint: {e}", file=sys.stderr)
        return 1
    if args.counts:
        for s in schemas:
            n = s.counts()
            print(f"{s.prefix}: {n['classes']} classes, {n['attribute_names']} attribute names, "
                  f"{n['enum_constants']} constants in {n['enum_lists']} lists")
    if args.lint_only:
        return 0
    if not args.out:
        ap.error("--out is required unless --lint-only is given")
    for s in schemas:
        write_if_changed(os.path.join(args.out, s.header), generate_header(s))
        write_if_changed(os.path.join(args.out, s.source), generate_source(s))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

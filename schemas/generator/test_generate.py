"""Lint and counts of the schema generator (run by CTest)."""

import contextlib
import io
import os
import re
import shlex
import subprocess
import tempfile
import textwrap
import unittest

import generate

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(HERE, "..", ".."))
VEXAR = os.path.join(HERE, "..", "parameters", "vexar.toml")


def run(tables, *extra):
    err, out = io.StringIO(), io.StringIO()
    with contextlib.redirect_stderr(err), contextlib.redirect_stdout(out):
        status = generate.main(["--lint-only", *extra, *tables])
    return status, out.getvalue(), err.getvalue()


class TableTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def table(self, body, name="t"):
        group = os.path.join(self.dir.name, "group")
        os.makedirs(group, exist_ok=True)
        path = os.path.join(group, name + ".toml")
        with open(path, "w") as f:
            f.write(f'prefix = "{name}"\nnamespace = "{name}.xsd"\n' + textwrap.dedent(body))
        return path

    def test_vexar_counts(self):
        status, out, err = run([VEXAR], "--counts")
        self.assertEqual(status, 0, err)
        self.assertEqual(out.strip(), "vexar: 52 classes, 98 attribute names, 67 constants in 9 lists")

    def test_lint_refuses(self):
        cases = {
            ("first set on a type with an unset state", "can be created on first set"): """
                [[class]]
                element = "A"
                attributes = [{ name = "x", type = "WString", store = "first_set" }]
            """,
            ("required value created on first set", "required attribute is inline"): """
                [[class]]
                element = "A"
                attributes = [{ name = "x", type = "Integer", store = "first_set", required = true }]
            """,
            ("enumeration not ending with Unknown", "must end with \"Unknown\""): """
                [[class]]
                element = "A"
                attributes = [{ name = "x", type = "NMTOKEN", enum = ["a", "b"] }]
            """,
            ("enumeration value outside ASCII", "'\u00e9t\u00e9' is not printable ASCII"): """
                [[class]]
                element = "A"
                attributes = [{ name = "x", type = "NMTOKEN", enum = ["\\u00e9t\\u00e9", "Unknown"] }]
            """,
            ("enumeration value with a control character", "'a\\x00' is not printable ASCII"): """
                [[class]]
                element = "A"
                attributes = [{ name = "x", type = "NMTOKEN", enum = ["a\\u0000", "Unknown"] }]
            """,
            ("starting token outside its enumeration", "not in its enumeration"): """
                [[class]]
                element = "A"
                attributes = [{ name = "x", type = "NMTOKEN", start = "c", enum = ["a", "Unknown"] }]
            """,
            ("starting value of a type that takes none", "takes no starting value"): """
                [[class]]
                element = "A"
                attributes = [{ name = "x", type = "WString", start = "c" }]
            """,
            ("Boolean start that is not a Boolean", "Boolean start"): """
                [[class]]
                element = "A"
                attributes = [{ name = "x", type = "Boolean", start = 1 }]
            """,
            ("unknown value type", "unknown value type"): """
                [[class]]
                element = "A"
                attributes = [{ name = "x", type = "Float" }]
            """,
            ("child of an unknown element", "child t:B is not an element"): """
                [[class]]
                element = "A"
                children = [{ element = "t:B", occurs = "one" }]
            """,
            ("base outside the schema", "base t:B"): """
                [[class]]
                element = "A"
                base = "t:B"
            """,
            ("expected count differs", "the table expects 2"): """
                [expect]
                classes = 2
                [[class]]
                element = "A"
            """,
            ("members collide after mangling", "collide after mangling"): """
                [[class]]
                element = "A"
                attributes = [{ name = "a-b", type = "Integer" }, { name = "a.b", type = "Integer" }]
            """,
            ("misspelt key", "unknown keys ['requried']"): """
                [[class]]
                element = "A"
                attributes = [{ name = "x", type = "Integer", requried = true }]
            """,
        }
        for (what, reason), body in cases.items():
            with self.subTest(what):
                status, _, err = run([self.table(body)])
                self.assertEqual(status, 1, what)
                self.assertIn(reason, err)

    def test_reserved_identifiers_are_mangled_consistently(self):
        self.assertEqual(generate.mangle("qn__private"), "qn_U_private")
        self.assertEqual(generate.mangle("m__private"), "m_U_private")
        self.assertEqual(generate.mangle("en_x_8bit-Raster"), "en_x_8bit_Raster")
        self.assertNotIn("__", generate.mangle("a___b"))

    def test_cross_schema_children_and_header_cycles(self):
        a = self.table("""
            [[class]]
            element = "A"
            children = [{ element = "b:B", occurs = "list" }]
        """, "a")
        b = self.table("""
            [[class]]
            element = "B"
        """, "b")
        self.assertEqual(run([a, b])[0], 0)
        b_cyclic = self.table("""
            [[class]]
            element = "B"
            children = [{ element = "a:A", occurs = "one" }]
        """, "b")
        status, _, err = run([a, b_cyclic])
        self.assertEqual(status, 1)
        self.assertIn("include each other", err)

    @unittest.skipUnless(os.environ.get("CXX"), "set CXX to compile generated code")
    def test_generated_code_of_awkward_tables_compiles(self):
        # Reserved identifiers, enumeration values that are no identifiers,
        # values created on first set, a schema base class and a child class
        # of another schema.
        a = self.table("""
            [[class]]
            element = "Base"
            attributes = [{ name = "_private", type = "Integer", store = "first_set" }]
            [[class]]
            element = "Derived"
            base = "a:Base"
            attributes = [
              { name = "Kind", type = "NMTOKEN", start = "8bit-Raster", enum = ["8bit-Raster", "x.y", "Unknown"] },
              { name = "__twice", type = "Real", start = 2.5 },
            ]
            children = [{ element = "b:B", occurs = "one" }, { element = "a:Base", occurs = "list" }]
        """, "a")
        b = self.table("""
            [[class]]
            element = "B"
            attributes = [{ name = "b:On", type = "Boolean", start = true }]
        """, "b")
        out = os.path.join(self.dir.name, "out")
        self.assertEqual(generate.main(["--out", out, a, b]), 0)
        cxx = shlex.split(os.environ["CXX"])
        for unit in ("a", "b"):
            source = os.path.join(out, "schemas", "group", unit + ".cpp")
            with open(source) as f:
                code = re.sub(r'"[^"]*"', '""', f.read())  # names in literals stay as they are
                self.assertNotIn("__", code)
            run = subprocess.run(cxx + ["-std=c++17", "-fsyntax-only", "-Wall", "-Werror", "-I", REPO, "-I", out,
                                        source], capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stderr)


if __name__ == "__main__":
    unittest.main()

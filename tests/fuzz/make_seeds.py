#!/usr/bin/env python3
"""Writes the seed corpora from the project's own fixtures.

Run from anywhere with the Quorin2 module importable (it makes the binary
forms): python3 tests/fuzz/make_seeds.py. Seeds are committed; rerun only when
the fixtures change.
"""
import hashlib
import pathlib
import sys
import zlib

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parents[1]
sys.path.insert(0, str(ROOT / "tests" / "python"))

import Quorin2  # noqa: E402
from stored_bytes import (astr, i32, message, plain, plural, real, signed, string,  # noqa: E402
                          translated_string, unsigned, ustr)

XML_FIXTURES = [ROOT / "samples" / "sample.xml", ROOT / "schemas" / "tests" / "data" / "vexar_all_classes.xml"]

# Small documents for the reader's corners: namespaces and their changes,
# escapes, CDATA, non-BMP text, xml:lang, schema-instance attributes.
XML_INLINE = [
    b"<a/>",
    b"<?xml version='1.0' encoding='UTF-8'?>\n"
    b"<job xmlns='http://example.com/rt-job' xmlns:p='http://example.com/rt-p'"
    b" xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:schemaLocation='x y' id='7'>\n"
    b"  <p:param name='a&amp;b' value='&lt;&quot;&#9;&#10;&#13;&gt;' xml:lang='de'>t\xc3\xa9xt \xf0\x9f\x98\x80</p:param>\n"
    b"  <plain xmlns=''><inner a='1'/>tail</plain>\n"
    b"  <note><![CDATA[ a ]] > b ]]></note>\n"
    b"  <other xmlns='http://example.com/rt-other'><deep p:flag='true'/></other>\n"
    b"</job>",
    b"<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:noNamespaceSchemaLocation='r.xsd'><c/></r>",
    b"<?xml version='1.0' encoding='ISO-8859-1'?><t a='\xe9'>\xe9&#x10000;</t>",
]


def name(data):
    return hashlib.sha1(data).hexdigest()[:16]


def write(directory, items):
    target = HERE / "corpus" / directory
    target.mkdir(parents=True, exist_ok=True)
    # found/ holds what fuzz runs added; the seeds are rebuilt around it.
    for old in target.iterdir():
        if old.is_file():
            old.unlink()
    for data in items:
        (target / name(data)).write_bytes(data)
    print(f"{directory}: {len(items)} seeds")


def main():
    texts = [path.read_bytes() for path in XML_FIXTURES] + XML_INLINE
    write("xml_text", texts)

    binaries = []
    for text in texts:
        compressed = Quorin2.ToBinary(text)
        body = zlib.decompress(compressed[15:])
        binaries += [b"\x00" + compressed, b"\x00VESKQUORIN\x02\x00" + body, b"\x01" + body, b"\x02" + body]
    write("binary", binaries)

    stored = [
        translated_string(5, "100%^x^% \u00e9"),
        plain(7, "x"),
        message(1, "%^s^% %^u^% %^r:pt;mm^% %^t^% %^m^% %^n^%",
                [("n", signed(-3)), ("u", unsigned(4000000000)), ("r", real(72.0)),
                 ("t", string(44, "default")), ("m", message(0, "<%^k^%>", [("k", signed(5))]))]),
        plural(0, "one %^n^%|many %^n^%", [("n", signed(1))]),
        message(0, "one", [], [plain(0, "two"), message(0, "%^v:mm#3^%", [("v", real(1.23456))])]),
        message(0, "%!x!% %%^n^%% %^v:in;pt^%", [("n", unsigned(2)), ("v", real(1.0))]),
        b"\x05" + i32(0) + ustr("%^a^%") + b"\x22\x01" + astr("a") + b"\x05" + plain(0, "deep")[1:] + b"\x02",
    ]
    write("stored_text", stored)


if __name__ == "__main__":
    main()

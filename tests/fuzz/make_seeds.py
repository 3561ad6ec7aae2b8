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
    write("flate_worker", flate_worker_seeds())


def flate_worker_header(what, threshold, pieces, size_choice, at=0, repeats=1, step=0, damage=0, where=0, mask=0):
    """The header FuzzFlateWorker.cpp reads; `what` holds the case and its flags."""
    out = bytes([what, threshold])
    for p in pieces:
        out += p.to_bytes(2, "little")
    out += bytes([size_choice]) + at.to_bytes(3, "little") + (repeats - 1).to_bytes(2, "little")
    return out + bytes([step, damage]) + where.to_bytes(3, "little") + bytes([mask])


def flate_worker_seeds():
    text = (ROOT / "samples" / "sample.xml").read_bytes()
    pieces = [1, 7, 300, 2047]
    large = [0x8000 | 1000, 13, 0x8000 | 9000, 4096]  # 8000 and 72000 bytes among small ones
    h = flate_worker_header
    return [
        # inflate a stream given as it is, in small and large pieces; read halfway
        h(0, 0, pieces, 5) + zlib.compress(text * 40, 6),
        h(0, 64, large, 6) + zlib.compress(text * 40, 1),
        h(0 | 0x10, 1, pieces, 5, at=50000) + zlib.compress(text * 40, 6),
        # a stream of the repeated pattern: intact, cut short, damaged, bad
        # check, bytes after it, a dictionary asked for, cut near its end
        h(1, 0, large, 6, repeats=300, step=1) + text[:2000],
        h(1, 2, pieces, 0, repeats=200) + text[:2000],
        h(1, 0, large, 6, repeats=300, step=3, damage=1, where=20000) + text[:2000],
        h(1, 0, pieces, 6, repeats=300, step=3, damage=2, where=9000, mask=0x40) + text[:2000],
        h(1, 0, large, 6, repeats=300, step=5, damage=3, where=30000, mask=0x10) + text[:2000],
        h(1, 0, large, 9, repeats=300, damage=4) + text[:2000],
        h(1, 0, large, 6, repeats=300, damage=5) + text[:2000],
        h(1, 0, large, 6, repeats=300, damage=6) + text[:2000],
        h(1, 0, large, 6, repeats=300, step=7, damage=7, where=5) + text[:2000],
        # deflate the repeated pattern: whole, to a target that fails, in two
        # streams, finished by the destructor
        h(2, 0, pieces, 6, repeats=300, step=1) + text[:2000],
        h(2, 100, large, 6, repeats=300, step=1) + text[:2000],
        h(2 | 0x10, 0, large, 6, at=100000, repeats=300, step=1) + text[:2000],
        h(2 | 0x10, 0, pieces, 6, at=1000, repeats=300, step=1) + text[:2000],
        h(2 | 0x20, 1, large, 2, repeats=300, step=1, where=250000) + text[:2000],
        h(2 | 0x40, 0, large, 10, repeats=300, step=1) + text[:2000],
        h(2, 0, pieces, 11, repeats=30) + text[:2000],
    ]


if __name__ == "__main__":
    main()

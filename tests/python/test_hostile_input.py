"""Generated documents survive text -> binary -> text; hostile bytes only ever fail cleanly.

The oracle for the documents is Python's own XML parser: the converted text
must name the same elements and attributes (namespace names included) and
hold the same text as the generated source.
"""
import xml.etree.ElementTree as ET
import zlib

from hypothesis import HealthCheck, given, settings, strategies as st

import Quorin2
from stored_bytes import astr, i32, message, plain, u32, ustr

PLAIN_HEADER = b"VESKQUORIN\x02\x00"
ZIP_HEADER = b"VESKQUORINZIP\x02\x00"

# Name characters in several scripts (the oracle parser takes names from the
# basic plane only); a name never starts with a digit, '-' or '.'.
NAME_START = "abcxyzABCXYZ_\u00e9\u00df\u00c0\u03b1\u03a9\u0436\u4e2d\u6587"
NAME_REST = NAME_START + "0189-."
NAMES = st.builds(lambda a, b: a + b, st.sampled_from(NAME_START), st.text(st.sampled_from(NAME_REST), max_size=6))
# Namespace names whose text form the system keeps as they are.
URI_NAMES = ["http://example.com/a", "http://example.com/b/c", "https://example.org/\u00e9t\u00e9"]
URIS = st.sampled_from(URI_NAMES)
# Each prefix stands for one namespace name throughout a document (two
# prefixes share one): a prefix bound inside an element stays bound to the
# end of the document, unlike in XML, so a document may not rebind one.
PREFIX_URIS = {"p": URI_NAMES[0], "q": URI_NAMES[1], "ns\u00e9": URI_NAMES[2], "\u03b2": URI_NAMES[0]}
PREFIXES = st.sampled_from(sorted(PREFIX_URIS))
WHITESPACE = " \t\r\n"


def xml_char(c):
    code = ord(c)
    return code in (0x9, 0xA, 0xD) or 0x20 <= code <= 0xD7FF or 0xE000 <= code <= 0xFFFD or code >= 0x10000


# Any character XML can carry, the line ends and tab included.
TEXT = st.text(st.characters(blacklist_categories=("Cs",)).filter(xml_char), max_size=12)


def escape(text):
    out = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")
    # Character references keep line ends and tabs from normalisation.
    return out.replace("\t", "&#9;").replace("\n", "&#10;").replace("\r", "&#13;")


@st.composite
def elements(draw, scope, inherited=None, depth=0):
    """An element as (source text, expected tree).

    scope maps prefixes to namespace names. An unprefixed element is in the
    namespace of its own default declaration, else in its parent's: the
    readers pass the enclosing element's namespace down.
    """
    scope = dict(scope)
    declarations = []
    namespace = inherited
    if draw(st.booleans()):
        uri = draw(st.one_of(URIS, st.just("")))
        declarations.append(("xmlns", uri))
        namespace = uri or None
    for prefix in draw(st.lists(PREFIXES, max_size=2, unique=True)):
        uri = PREFIX_URIS[prefix]
        declarations.append(("xmlns:" + prefix, uri))
        scope[prefix] = uri
    prefix = draw(st.sampled_from([None] + sorted(scope)))
    if prefix is not None:
        namespace = scope[prefix]
    local = draw(NAMES)
    qname = local if prefix is None else f"{prefix}:{local}"

    attributes = {}
    source_attributes = []
    for _ in range(draw(st.integers(0, 3))):
        a_prefix = draw(st.sampled_from([None] + sorted(scope)))
        a_namespace = None if a_prefix is None else scope[a_prefix]
        # An attribute named in the element's own namespace is written unprefixed.
        if a_namespace is not None and a_namespace == namespace:
            continue
        a_local = draw(NAMES)
        key = a_local if a_namespace is None else f"{{{a_namespace}}}{a_local}"
        if key in attributes:
            continue
        value = draw(TEXT)
        attributes[key] = value
        a_qname = a_local if a_prefix is None else f"{a_prefix}:{a_local}"
        source_attributes.append(f' {a_qname}="{escape(value)}"')

    text = draw(TEXT)
    children = draw(st.lists(elements(scope, namespace, depth + 1), max_size=3)) if depth < 4 else []
    tag = local if namespace is None else f"{{{namespace}}}{local}"
    decls = "".join(f' {name}="{escape(uri)}"' for name, uri in declarations)
    source = f"<{qname}{decls}{''.join(source_attributes)}>{escape(text)}{''.join(c[0] for c in children)}</{qname}>"
    return source, (tag, attributes, text.strip(WHITESPACE), [c[1] for c in children])


def model(element):
    """The tree Python reads: text is the element's stripped text pieces joined."""
    pieces = [element.text or ""] + [child.tail or "" for child in element]
    text = "".join(piece.strip(WHITESPACE) for piece in pieces)
    return element.tag, dict(element.attrib), text, [model(child) for child in element]


def same_document(a, b):
    """Equal texts, up to the order of attributes within their start tags.

    Attributes are written in the order of the element's attribute table,
    which depends on the order they were read in and on the process's atom
    numbering; the bytes are then a permutation and the trees are equal.
    """
    return a == b or (sorted(a) == sorted(b) and model(ET.fromstring(a)) == model(ET.fromstring(b)))


@settings(max_examples=300, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(elements({}))
def test_generated_documents_round_trip_text_binary_text(generated):
    source_text, expected = generated
    source = ('<?xml version="1.0" encoding="UTF-8"?>' + source_text).encode("utf-8")
    text = Quorin2.FromBinary(source)
    assert model(ET.fromstring(text)) == expected
    compressed = Quorin2.ToBinary(source)
    assert same_document(Quorin2.FromBinary(compressed), text)
    assert same_document(Quorin2.FromBinary(Quorin2.ToBinary(text)), text)
    plain_form = PLAIN_HEADER + zlib.decompress(compressed[len(ZIP_HEADER):])
    assert same_document(Quorin2.FromBinary(plain_form), text)


def call_all(data):
    """Each function either answers with its type or raises RuntimeError."""
    for function, kind in ((Quorin2.ToBinary, bytes), (Quorin2.FromBinary, bytes),
                           (Quorin2.TrMsgSubstitute, str), (Quorin2.TrStrSubstitute, str)):
        try:
            result = function(data)
        except RuntimeError:
            continue
        assert isinstance(result, kind)


@settings(max_examples=400, deadline=None)
@given(st.binary(max_size=300))
def test_arbitrary_deflated_bodies_never_crash(body):
    # Behind the compressed header, a valid deflate stream of any bytes
    # reaches the record reader rather than failing in inflate.
    call_all(ZIP_HEADER + zlib.compress(body))


@settings(max_examples=200, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(elements({}), st.data())
def test_damaged_documents_never_crash(generated, data):
    source = ('<?xml version="1.0" encoding="UTF-8"?>' + generated[0]).encode("utf-8")
    compressed = Quorin2.ToBinary(source)
    body = bytearray(zlib.decompress(compressed[len(ZIP_HEADER):]))
    for form, wrap in ((bytearray(source), bytes), (body, lambda b: PLAIN_HEADER + b),
                       (body, lambda b: ZIP_HEADER + zlib.compress(b))):
        damaged = bytearray(form)
        for _ in range(data.draw(st.integers(1, 4))):
            position = data.draw(st.integers(0, max(len(damaged) - 1, 0)))
            action = data.draw(st.sampled_from(["set", "insert", "delete"]))
            if action == "set" and damaged:
                damaged[position] = data.draw(st.integers(0, 255))
            elif action == "insert":
                damaged[position:position] = data.draw(st.binary(min_size=1, max_size=8))
            elif damaged:
                del damaged[position:position + data.draw(st.integers(1, 8))]
        call_all(wrap(bytes(damaged)))


# Stored values whose counts and lengths claim more than is there.
LYING_PARTS = st.sampled_from([
    b"\x73\xff\xff\xff\x7f\xff\xff\xff\x7f",   # Unicode text of 2^31 bytes
    b"\x53\xff\xff\xff\xff",                   # 65535 bytes, 65535 units
    b"\x62\xff\xff\xff\xff",                   # a count of 2^32 - 1
    b"\x50\xff\xff",                           # an 8-bit string of 65535 bytes
    b"\x84\x00",                               # a double cut short
    b"\x05", b"\x06", b"\x04", b"\x01", b"\x02", b"\x03",
])


@settings(max_examples=400, deadline=None)
@given(st.lists(st.one_of(LYING_PARTS, st.binary(max_size=6), st.builds(ustr, st.text(max_size=6)),
                          st.builds(astr, st.text("%^!:;#|abn", max_size=6)), st.builds(i32, st.integers(-2**31, 2**31 - 1)),
                          st.builds(u32, st.integers(0, 2**32 - 1))), max_size=12))
def test_lying_stored_values_never_crash(parts):
    data = b"".join(parts)
    call_all(data)
    call_all(b"\x05" + data)
    call_all(message(0, "%^a^%", [("a", b"\x05" + data)]))


def test_messages_nested_past_the_limit_fail_cleanly():
    inner = plain(0, "x")
    for _ in range(1100):
        inner = message(0, "%^m^%", [("m", b"\x05" + inner[1:])])
    call_all(inner)

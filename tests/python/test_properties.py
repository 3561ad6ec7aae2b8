"""Properties: documents and strings survive round trips; no input crashes the interpreter."""
import re
import struct
import zlib
from decimal import Decimal

from hypothesis import HealthCheck, given, settings, strategies as st

import Quorin2
from stored_bytes import message, plain, translated_string

NAMES = st.sampled_from(["a", "b", "item", "x:node", "Ünïcode", "n-1", "_u"])
# Characters XML 1.0 allows, without the line ends that attribute normalisation rewrites.
XML_CHARS = st.characters(
    blacklist_categories=("Cs", "Cc"), blacklist_characters="\ufffe\uffff"
) | st.sampled_from(["&", "<", ">", '"', "'", " "])
XML_TEXT = st.text(XML_CHARS, max_size=20)


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


@st.composite
def elements(draw, depth=0):
    name = draw(NAMES)
    attributes = draw(st.dictionaries(st.sampled_from(["id", "v", "w", "note"]), XML_TEXT, max_size=3))
    attrs = "".join(f' {key}="{escape(value)}"' for key, value in attributes.items())
    children = draw(st.lists(elements(depth + 1), max_size=3)) if depth < 3 else []
    text = draw(XML_TEXT)
    return f"<{name}{attrs}>{escape(text)}{''.join(children)}</{name}>"


def document(root):
    namespace = ' xmlns:x="urn:example"' if "x:" in root else ""
    # The namespace declaration goes onto the root's start tag.
    head, rest = root.split(">", 1)
    return f'<?xml version="1.0" encoding="UTF-8"?>{head}{namespace}>{rest}'.encode("utf-8")


@settings(max_examples=100, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(elements())
def test_documents_round_trip_through_every_form(root):
    source = document(root)
    compressed = Quorin2.ToBinary(source)
    text = Quorin2.FromBinary(compressed)
    assert Quorin2.FromBinary(source) == text
    assert Quorin2.ToBinary(text) == compressed
    assert Quorin2.FromBinary(text) == text
    plain_form = b"VESKQUORIN\x02\x00" + zlib.decompress(compressed[15:])
    assert Quorin2.FromBinary(plain_form) == text


def stored_reals(doc, values):
    """The plain binary form of doc, whose reals (all 0.1 there) are replaced by values, bit for bit."""
    compressed = Quorin2.ToBinary(doc)
    body = zlib.decompress(compressed[15:])
    marker = b"\x84" + struct.pack("<d", 0.1)
    pieces = body.split(marker)
    assert len(pieces) == len(values) + 1
    out = pieces[0]
    for value, piece in zip(values, pieces[1:]):
        out += b"\x84" + struct.pack("<d", value) + piece
    return b"VESKQUORIN\x02\x00" + out


FINITE = st.floats(allow_nan=False, allow_infinity=False)


@settings(max_examples=500, deadline=None)
@given(FINITE)
def test_any_real_reads_back_from_the_text_written(value):
    stored = stored_reals(b'<RMD:PropertySet xmlns:RMD="ResultMetadata.xsd" ID="p" Width="0.1"/>', [value])
    text = Quorin2.FromBinary(stored)
    assert re.search(rb' Width="-?[0-9]+(\.[0-9]*)?"', text)
    # The binary keeps the value rounded to four decimals; the text reads
    # back as that same value, and so writes the same text again.
    binary = Quorin2.ToBinary(stored)
    assert Quorin2.ToBinary(text) == binary
    assert Quorin2.FromBinary(binary) == text


@settings(max_examples=300, deadline=None)
@given(st.lists(FINITE, min_size=3, max_size=3))
def test_any_real_list_reads_back_as_the_numbers_written(values):
    stored = stored_reals(
        b'<procres:DropletInfo xmlns:procres="procres" ColorName="c" DropletList="0.1 0.1 0.1"/>', values)

    def numbers(text):
        return [Decimal(n.decode()) for n in re.search(rb'DropletList="([^"]*)"', text).group(1).split()]

    text = Quorin2.FromBinary(stored)
    again = Quorin2.FromBinary(Quorin2.ToBinary(text))
    # Six decimals: the same numbers, perhaps without the zeros of a rounding
    # carry, and the same text from then on.
    assert numbers(again) == numbers(text)
    assert Quorin2.FromBinary(Quorin2.ToBinary(again)) == again
    # Where six decimals tell neighbouring doubles apart, the values themselves.
    if all(v == 0 or abs(v) >= 2**33 for v in values):
        assert Quorin2.ToBinary(text) == Quorin2.ToBinary(stored)


# XML 1.0 name characters (fifth edition), the colon aside: those that may
# begin a name, and those that may only continue one (digits, "-", ".",
# U+00B7, combining marks, U+203F and U+2040).
NAME_START_RANGES = [(0x41, 0x5A), (0x5F, 0x5F), (0x61, 0x7A), (0xC0, 0xD6), (0xD8, 0xF6), (0xF8, 0x2FF),
                     (0x370, 0x37D), (0x37F, 0x1FFF), (0x200C, 0x200D), (0x2070, 0x218F), (0x2C00, 0x2FEF),
                     (0x3001, 0xD7FF), (0xF900, 0xFDCF), (0xFDF0, 0xFFFD), (0x10000, 0xEFFFF)]
NAME_ONLY_RANGES = [(0x2D, 0x2E), (0x30, 0x39), (0xB7, 0xB7), (0x300, 0x36F), (0x203F, 0x2040)]


def code_points(ranges):
    return st.one_of(*[st.characters(min_codepoint=low, max_codepoint=high) for low, high in ranges])


NAME_START = code_points(NAME_START_RANGES)
NAME_CHAR = NAME_START | code_points(NAME_ONLY_RANGES)
# One side of a qualified name: mostly an NCName; now and then one that begins
# with a character that may only continue a name, which makes no qualified name.
NAME_PART = st.builds(lambda first, rest: first + rest, st.one_of(NAME_START, NAME_START, NAME_START, NAME_CHAR),
                      st.text(NAME_CHAR, max_size=4))
# Namespace names equal as URIs without regard to letter case meet in one
# namespace. They are this test's own: a namespace keeps the first prefix the
# process met for it, and these are made of any name characters.
NAMESPACE_NAMES = st.sampled_from(["urn:prop-w", "urn:PROP-W", "http://prop.example/w", "http://PROP.example/w",
                                   "urn:prop-v"])


@st.composite
def named_documents(draw):
    """XML text whose element and attribute names come from the full name
    character classes, with prefixes declared at the root, the undeclared
    prefix xml, and attribute names that may meet in one name."""
    prefixes = draw(st.lists(NAME_PART, min_size=1, max_size=3, unique=True))
    declarations = [f' xmlns:{p}="{draw(NAMESPACE_NAMES)}"' for p in prefixes]
    if draw(st.booleans()):
        declarations.append(f' xmlns="{draw(NAMESPACE_NAMES)}"')
    locals_ = draw(st.lists(NAME_PART, min_size=1, max_size=3)) + ["a"]
    qualified = st.tuples(st.sampled_from([None, "xml"] + prefixes), st.sampled_from(locals_)).map(
        lambda name: name[1] if name[0] is None else f"{name[0]}:{name[1]}")

    def element(depth):
        name = draw(qualified)
        attributes = draw(st.lists(qualified, max_size=3, unique=True))
        attrs = "".join(f' {a}="{escape(draw(XML_TEXT))}"' for a in attributes)
        head = name + ("".join(declarations) if depth == 0 else "") + attrs
        children = [element(depth + 1) for _ in range(draw(st.integers(0, 2 if depth < 2 else 0)))]
        text = escape(draw(XML_TEXT))
        return f"<{head}>{text}{''.join(children)}</{name}>"

    return element(0).encode("utf-8")


@settings(max_examples=300, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(named_documents())
def test_whatever_to_binary_accepts_converts_back_to_the_same_binary(source):
    try:
        compressed = Quorin2.ToBinary(source)
    except RuntimeError:
        return   # refused (a name that is no qualified name, two attributes of one name, ...)
    text = Quorin2.FromBinary(compressed)
    again = Quorin2.ToBinary(text)
    # Extra attributes go out in hash-table order, which may follow the
    # order they were read in when their names share slots (see the README),
    # and namespaces take their prefixes in the order they are met: then
    # only that order and the prefixes chosen may differ.
    assert again == compressed or expanded(Quorin2.FromBinary(again)) == expanded(text)
    plain_form = b"VESKQUORIN\x02\x00" + zlib.decompress(compressed[15:])
    assert Quorin2.FromBinary(plain_form) == text


def expanded(text):
    """The XML text as this module writes it (one tag per line, quotes and
    angle brackets escaped in values), each name given as its namespace name
    and local name, declarations left out and attributes sorted. An
    unprefixed attribute is in its element's namespace, as the module reads it."""
    out, scopes = [], [{"": None, "xml": "http://www.w3.org/XML/1998/namespace"}]
    for tag in re.finditer(r'<(/?)([^\s/>?]+)((?: [^ =]+="[^"]*")*)(/?)>|[^<]+|<', text.decode("utf-8")):
        if tag.group(2) is None:   # text, or the "<" of the XML declaration
            out.append(tag.group(0))
            continue
        if tag.group(1):
            out.append("</>")
            scopes.pop()
            continue
        attributes = re.findall(r' ([^ =]+)="([^"]*)"', tag.group(3))
        scope = dict(scopes[-1])
        for name, value in attributes:
            if name == "xmlns" or name.startswith("xmlns:"):
                scope[name[6:]] = value or None
        prefix, _, local = tag.group(2).rpartition(":")
        namespace = scope.get(prefix)
        names = sorted(f"{{{scope.get(a_prefix) if a_prefix else namespace}}}{a_local}={value}"
                       for name, value in attributes if not (name == "xmlns" or name.startswith("xmlns:"))
                       for a_prefix, _, a_local in [name.rpartition(":")])
        out.append(f"<{{{namespace}}}{local} {' '.join(names)}>")
        if not tag.group(4):
            scopes.append(scope)
        else:
            out.append("</>")
    return "".join(out)


@settings(max_examples=300, deadline=None)
@given(st.text(st.characters(), max_size=40), st.integers(-(2**31), 2**31 - 1))
def test_stored_strings_round_trip(text, id_):
    if "%" in text:
        text = text.replace("%", "")
    assert Quorin2.TrStrSubstitute(translated_string(id_, text)) == text
    assert Quorin2.TrMsgSubstitute(plain(id_, text)) == text


@settings(max_examples=200, deadline=None)
@given(st.lists(st.text(st.characters(blacklist_characters="%"), max_size=8), min_size=1, max_size=6))
def test_sub_messages_concatenate(parts):
    data = message(0, parts[0], [], [plain(0, part) for part in parts[1:]])
    assert Quorin2.TrMsgSubstitute(data) == "".join(parts)


def call_all(data):
    for function in (Quorin2.ToBinary, Quorin2.FromBinary, Quorin2.TrMsgSubstitute, Quorin2.TrStrSubstitute):
        try:
            result = function(data)
        except RuntimeError:
            continue
        assert isinstance(result, bytes if function in (Quorin2.ToBinary, Quorin2.FromBinary) else str)


PREFIXES = st.sampled_from([b"", b"VESKQUORIN\x02\x00", b"VESKQUORINZIP\x02\x00", b"\x04", b"\x05", b"\x06", b"<a>"])


@settings(max_examples=1500, deadline=None)
@given(PREFIXES, st.binary(max_size=200))
def test_arbitrary_bytes_never_crash(prefix, data):
    call_all(prefix + data)


@settings(max_examples=100, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(elements(), st.data())
def test_damaged_binaries_never_crash(root, data):
    compressed = Quorin2.ToBinary(document(root))
    plain_form = bytearray(b"VESKQUORIN\x02\x00" + zlib.decompress(compressed[15:]))
    for form in (bytearray(compressed), plain_form):
        position = data.draw(st.integers(0, len(form) - 1))
        form[position] = data.draw(st.integers(0, 255))
        cut = data.draw(st.integers(0, len(form)))
        call_all(bytes(form[:cut]))

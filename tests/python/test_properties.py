"""Properties: documents and strings survive round trips; no input crashes the interpreter."""
import re
import struct
import zlib
from decimal import Decimal

import pytest
from hypothesis import HealthCheck, given, settings, strategies as st

import Quorin2
from stored_bytes import message, plain, translated_string
from written_text import XML_NAMESPACE, resolved, unescape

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
    # Unbound attributes go out in the order of a hash table whose slots
    # follow the names the process met before, and where names share a slot,
    # the order the element took them in (see the README): a conversion may
    # list them otherwise than its source did, and only then may two forms
    # differ.
    def same(text, other):
        return text == other or expanded(text) == expanded(other)

    source = document(root)
    compressed = Quorin2.ToBinary(source)
    text = Quorin2.FromBinary(compressed)
    assert same(Quorin2.FromBinary(source), text)
    again = Quorin2.ToBinary(text)
    assert again == compressed or same(Quorin2.FromBinary(again), text)
    assert same(Quorin2.FromBinary(text), text)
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


# Each range is as likely as any other. Non-BMP letters (a surrogate pair in
# UTF-16) and combining marks are split into several, so that they come
# often: they are where readers and writers go wrong.
NAME_START = code_points(NAME_START_RANGES + [(0x10000, 0x1FFFF), (0x20000, 0x3FFFF), (0x40000, 0xEFFFF)])
NAME_CHAR = NAME_START | code_points(NAME_ONLY_RANGES + [(0x300, 0x32F), (0x330, 0x36F)])
NCNAME = st.builds(lambda first, rest: first + rest, NAME_START, st.text(NAME_CHAR, max_size=4))
# One side of a qualified name that makes none: it begins with a character
# that may only continue a name.
NOT_NCNAME = st.builds(lambda first, rest: first + rest, code_points(NAME_ONLY_RANGES), st.text(NAME_CHAR, max_size=4))
# Namespace names equal as URIs without regard to letter case meet in one
# namespace. They are this test's own: a namespace keeps the first prefix the
# process met for it, and these are made of any name characters.
NAMESPACE_NAMES = st.sampled_from(["urn:prop-w", "urn:PROP-W", "http://prop.example/w", "http://PROP.example/w",
                                   "urn:prop-v"])


def is_ncname(part):
    # Parts are drawn from name characters; only the first may fail to begin a name.
    return any(low <= ord(part[0]) <= high for low, high in NAME_START_RANGES)


def namespace_key(uri):
    """A namespace name as the module writes it, letter case aside (two names
    that differ only in case are one namespace): a name of no scheme the
    module knows is a file URI. None for no namespace."""
    if not uri:
        return None
    return ("file:///" + uri if uri.startswith("urn:") else uri).lower()


@st.composite
def named_documents(draw):
    """(XML text, why the module must refuse it, the names it must read in it).

    Element and attribute names come from the full name character classes;
    now and then a part begins with a character that may only continue a
    name, which makes no qualified name. Prefixes are declared on the root
    and on any element below and, as the module reads them, stay bound to
    the end of the document, so some are used before their declaration or
    never declared: such a prefix reads as no namespace. The prefixes xml
    and xmlns come in too, and attribute names may meet in one name.

    The reasons are empty where the module must take the text. The names
    are, element by element in document order, (depth, namespace, local
    name, sorted (namespace, local name, value) of its attributes)."""
    # What makes a document refused comes into some documents only: in all
    # of them, it would leave few documents to convert.
    def now_and_then(*extras):
        return draw(st.sampled_from([[]] * 3 + [list(extras)]))

    prefixes = draw(st.lists(NCNAME, min_size=1, max_size=3, unique=True)) + now_and_then(draw(NOT_NCNAME))
    locals_ = draw(st.lists(NCNAME, min_size=1, max_size=3)) + ["a"] + now_and_then(draw(NOT_NCNAME), "xmlns")
    declarable = st.sampled_from(prefixes + now_and_then("xml") + now_and_then("xmlns"))
    element_prefixes = st.sampled_from([None, None, "xml"] + prefixes + now_and_then("xmlns"))
    attribute_names = st.tuples(st.sampled_from([None, "xml"] + prefixes), st.sampled_from(locals_)).filter(
        lambda name: name != (None, "xmlns"))   # a declaration
    bindings = {"xml": namespace_key(XML_NAMESPACE)}
    reasons, names = [], []

    def qualified(prefix, local):
        return local if prefix is None else f"{prefix}:{local}"

    def not_qualified(prefix, local):
        return not is_ncname(local) or (prefix is not None and not is_ncname(prefix))

    def element(depth, parent_namespace):
        # Declarations first: the module reads them all before the tag's names.
        namespace = parent_namespace
        declarations = []
        for prefix in draw(st.lists(declarable, max_size=len(prefixes) + 1 if depth == 0 else 1, unique=True)):
            uri = draw(st.sampled_from([XML_NAMESPACE, "urn:prop-w"]) if prefix == "xml" else NAMESPACE_NAMES)
            declarations.append((f"xmlns:{prefix}", uri))
            if not is_ncname(prefix):
                reasons.append(f"declared prefix {prefix!r} is no name")
            # xmlns is bound by definition, and xml to its own namespace only.
            if prefix == "xmlns" or (prefix == "xml" and uri != XML_NAMESPACE):
                reasons.append(f"{prefix} declared")
            bindings[prefix] = namespace_key(uri)
        default = draw(st.one_of(st.none(), NAMESPACE_NAMES, st.just("")))
        if default is not None:
            declarations.append(("xmlns", default))
            namespace = namespace_key(default)

        prefix, local = draw(element_prefixes), draw(st.sampled_from(locals_))
        name = qualified(prefix, local)
        if not_qualified(prefix, local):
            reasons.append(f"element {name!r} is no qualified name")
        if prefix == "xmlns":
            reasons.append(f"element {name!r} in the namespace of xmlns")
        if prefix is not None:
            namespace = bindings.get(prefix)

        attributes, kept = [], []
        for a_prefix, a_local in draw(st.lists(attribute_names, max_size=3, unique=True)):
            a_name, value = qualified(a_prefix, a_local), draw(XML_TEXT)
            attributes.append((a_name, value))
            a_namespace = bindings.get(a_prefix) if a_prefix is not None else namespace
            if not_qualified(a_prefix, a_local):
                reasons.append(f"attribute {a_name!r} is no qualified name")
            # No written form keeps an attribute in no namespace on an element
            # in one (unprefixed, it would take the element's namespace), nor
            # one named xmlns in the element's namespace (unprefixed, it would
            # declare one).
            if a_namespace is None and namespace is not None:
                reasons.append(f"attribute {a_name!r} in no namespace on {name!r} in one")
            if a_local == "xmlns" and a_namespace == namespace:
                reasons.append(f"attribute {a_name!r} would be written as a declaration")
            if any((n, l) == (a_namespace, a_local) for n, l, _ in kept):
                reasons.append(f"attribute {a_name!r} meets another in one name")
            kept.append((a_namespace, a_local, value))
        names.append((depth, namespace, local, tuple(sorted(kept, key=repr))))

        head = name + "".join(f' {a}="{escape(v)}"' for a, v in declarations + attributes)
        children = [element(depth + 1, namespace) for _ in range(draw(st.integers(0, 2 if depth < 2 else 0)))]
        return f"<{head}>{escape(draw(XML_TEXT))}{''.join(children)}</{name}>"

    source = element(0, None).encode("utf-8")
    return source, reasons, names


@settings(max_examples=300, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(named_documents())
def test_names_of_every_character_class_are_kept_and_only_bad_ones_refused(drawn):
    source, reasons, names = drawn
    if reasons:
        for function in (Quorin2.ToBinary, Quorin2.FromBinary):
            with pytest.raises(RuntimeError, match="^Parsing error$"):
                function(source)
        return
    compressed = Quorin2.ToBinary(source)
    text = Quorin2.FromBinary(compressed)
    assert written_names(text) == names
    # Extra attributes go out in hash-table order, which may follow the
    # order they were read in when their names share slots (see the README),
    # and namespaces take their prefixes in the order they are met: then
    # only that order and the prefixes chosen may differ.
    assert expanded(Quorin2.FromBinary(source)) == expanded(text)
    again = Quorin2.ToBinary(text)
    assert again == compressed or expanded(Quorin2.FromBinary(again)) == expanded(text)
    plain_form = b"VESKQUORIN\x02\x00" + zlib.decompress(compressed[15:])
    assert Quorin2.FromBinary(plain_form) == text


def expanded(text):
    """The XML text as this module writes it, each name given as its
    namespace name and local name, declarations left out and attributes
    sorted."""
    out = []
    for item in resolved(text):
        if isinstance(item, str):
            out.append(item)
        else:
            namespace, local, attributes = item
            names = sorted(f"{{{a_namespace}}}{a_local}={value}" for a_namespace, a_local, value in attributes)
            out.append(f"<{{{namespace}}}{local} {' '.join(names)}>")
    return "".join(out)


def written_names(text):
    """The names of the XML text the module wrote, as named_documents gives them."""
    names, depth = [], 0
    for item in resolved(text):
        if item == "</>":
            depth -= 1
        elif not isinstance(item, str):
            namespace, local, attributes = item
            names.append((depth, namespace_key(namespace), local,
                          tuple(sorted(((namespace_key(n), l, unescape(v)) for n, l, v in attributes), key=repr))))
            depth += 1
    return names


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

"""Names survive every conversion, whatever the process converted before.

Generated documents reuse a few prefixes for a few namespace names across
sibling and nested scopes, switch the default namespace on and off, and are
converted in random order in one process. Every written form, read by
Python's namespace-aware parser, must name the same elements and attributes
as the reader read from the source.

The expected names follow this module's reading rules, which are not XML's
in two places: a prefix binding holds from its declaration to the end of the
document (a later declaration replaces it), and an unprefixed element without
a default declaration of its own is in its parent element's namespace; an
unprefixed attribute is in its element's namespace (so Python's "no
namespace" for one is read as the element's). Namespace names are compared
after the module's URI normalisation: a name without a scheme of its own is
a file URI (urn:one reads as file:///urn:one).
"""
import xml.etree.ElementTree as ET
import zlib

import pytest
from hypothesis import HealthCheck, given, settings, strategies as st

import Quorin2
from binary_records import PLAIN_HEADER, ZIP_HEADER, AtomWriter, binary_forms, standard_utf8
from stored_bytes import modified_utf8, ustr
from written_text import element_tree, repeated_attribute_names

# Namespace name as written in a document -> as the module normalises it.
URIS = {
    "urn:one": "file:///urn:one",
    "urn:two": "file:///urn:two",
    "http://example.com/a": "http://example.com/a",
    "http://example.com/b": "http://example.com/b",
}
# "ns0" is the writers' first made-up prefix; "\u03b2" is no ASCII.
PREFIXES = ["p", "q", "ns0", "\u03b2"]
LOCALS = ["a", "b", "x", "xmlnsx", "\u00e9"]
VALUES = st.sampled_from(["", "1", "v w", "\u00e9<&>\""])


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def expected_tree(ns, local, attributes, children):
    return (ns, local, tuple(sorted(attributes.items(), key=repr)), tuple(children))


@st.composite
def text_documents(draw):
    """(source bytes, expected tree or None when it must be refused) of an XML text document.

    Two attributes of one tag may meet in one name (two prefixes of one
    namespace, or a prefix of the element's own beside an unprefixed name):
    such a document is refused.
    """
    bindings = {}
    refused = False

    def element(parent_ns, depth):
        nonlocal refused
        declarations = []
        namespace = parent_ns
        if draw(st.booleans()):
            uri = draw(st.sampled_from(sorted(URIS) + [""]))
            declarations.append(("xmlns", uri))
            namespace = URIS.get(uri)
        for prefix in draw(st.lists(st.sampled_from(PREFIXES), max_size=2, unique=True)):
            uri = draw(st.sampled_from(sorted(URIS)))
            declarations.append(("xmlns:" + prefix, uri))
            bindings[prefix] = URIS[uri]
        prefix = draw(st.sampled_from([None] + sorted(bindings)))
        if prefix is not None:
            namespace = bindings[prefix]
        local = draw(st.sampled_from(LOCALS))
        qname = local if prefix is None else f"{prefix}:{local}"

        attributes, written, written_names = {}, [], set()
        for _ in range(draw(st.integers(0, 3))):
            a_prefix = draw(st.sampled_from([None] + sorted(bindings)))
            a_local = draw(st.sampled_from(LOCALS))
            key = (namespace if a_prefix is None else bindings[a_prefix], a_local)
            a_qname = a_local if a_prefix is None else f"{a_prefix}:{a_local}"
            if a_qname in written_names:
                continue   # the same raw name twice is no XML at all
            written_names.add(a_qname)
            refused = refused or key in attributes
            attributes[key] = draw(VALUES)
            written.append(f' {a_qname}="{escape(attributes[key])}"')
        decls = "".join(f' {name}="{uri}"' for name, uri in declarations)
        start = f"<{qname}{decls}{''.join(written)}"
        count = draw(st.integers(0, 3)) if depth < 3 else 0
        children = [element(namespace, depth + 1) for _ in range(count)]
        if not children:
            return start + "/>", expected_tree(namespace, local, attributes, [])
        body = "".join(c[0] for c in children)
        return f"{start}>{body}</{qname}>", expected_tree(namespace, local, attributes, [c[1] for c in children])

    source, tree = element(None, 0)
    return source.encode("utf-8"), None if refused else tree


@st.composite
def binary_documents(draw, prefixes=PREFIXES, locals_=LOCALS, spellings=(standard_utf8,)):
    """(plain binary stream, expected tree or None when it must be refused).

    Prefixes may be used before any declaration binds them and rebound later.
    An unbound prefix leaves a name without namespace, which an attribute
    inside a namespace cannot be written as: such a stream is refused; so is
    one in which two attributes of one element written with different
    prefixes meet in one name. A record under the same written name as one
    before it sets that attribute again. Each atom's bytes are spelled one
    of the given ways; a name is its characters, however spelled.
    """
    atom = AtomWriter(spell=lambda name: draw(st.sampled_from(spellings))(name))
    bindings = {}
    refused = False

    def element(parent_ns, depth):
        nonlocal refused
        out = b""
        inherited = parent_ns
        if draw(st.booleans()):
            uri = draw(st.sampled_from(sorted(URIS) + [""]))
            out += b"\x04" + atom("") + atom("xmlns") + ustr(uri)
            inherited = URIS.get(uri)
        for prefix in draw(st.lists(st.sampled_from(prefixes), max_size=2, unique=True)):
            uri = draw(st.sampled_from(sorted(URIS)))
            out += b"\x04" + atom("xmlns") + atom(prefix) + ustr(uri)
            bindings[prefix] = URIS[uri]
        prefix = draw(st.sampled_from([""] + prefixes))
        namespace = inherited if not prefix else bindings.get(prefix)
        local = draw(st.sampled_from(locals_))
        out += b"\x01" + atom(prefix) + atom(local)
        attributes = {}
        written_with = {}   # expanded name -> the prefix it was written with
        for _ in range(draw(st.integers(0, 3))):
            a_prefix = draw(st.sampled_from([""] + prefixes))
            a_local = draw(st.sampled_from(locals_ + ["xmlns"]))
            a_namespace = namespace if not a_prefix else bindings.get(a_prefix)
            if (a_namespace is None and namespace is not None) or (a_namespace == namespace and a_local == "xmlns"):
                refused = True
            value = draw(VALUES)
            key = (a_namespace, a_local)
            refused = refused or written_with.setdefault(key, a_prefix) != a_prefix
            attributes[key] = value
            out += b"\x03" + atom(a_prefix) + atom(a_local) + ustr(value)
        count = draw(st.integers(0, 3)) if depth < 3 else 0
        children = [element(namespace, depth + 1) for _ in range(count)]
        out += b"".join(c[0] for c in children) + b"\x02"
        return out, expected_tree(namespace, local, attributes, [c[1] for c in children])

    body, tree = element(None, 0)
    return PLAIN_HEADER + body, None if refused else tree


def model(element, parent_ns=None):
    """What Python reads, with unprefixed attributes in their element's namespace."""
    if element.tag.startswith("{"):
        ns, local = element.tag[1:].split("}", 1)
    else:
        ns, local = None, element.tag
    attributes = {}
    for key, value in element.attrib.items():
        if key.startswith("{"):
            a_ns, a_local = key[1:].split("}", 1)
        else:
            a_ns, a_local = ns, key
        assert (a_ns, a_local) not in attributes, "two attributes of one expanded name"
        attributes[(a_ns, a_local)] = value
    return expected_tree(ns, local, attributes, [model(child, ns) for child in element])


def written_forms(source):
    """Every written form of the document, each as the XML text it reads back to."""
    text = Quorin2.FromBinary(source)
    compressed = Quorin2.ToBinary(source)
    plain_form = PLAIN_HEADER + zlib.decompress(compressed[len(ZIP_HEADER):])
    return {
        "text": text,
        "compressed": Quorin2.FromBinary(compressed),
        "plain": Quorin2.FromBinary(plain_form),
        "text -> binary": Quorin2.FromBinary(Quorin2.ToBinary(text)),
    }


def check(source, expected):
    if expected is None:
        with pytest.raises(RuntimeError):
            Quorin2.FromBinary(source)
        return
    for form, text in written_forms(source).items():
        assert model(ET.fromstring(text)) == expected, (form, source, text)


DOCUMENTS = st.one_of(text_documents(), binary_documents())


@settings(max_examples=400, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(st.lists(DOCUMENTS, min_size=1, max_size=4), st.randoms(use_true_random=False))
def test_names_survive_every_conversion_in_any_order(documents, random):
    random.shuffle(documents)
    for source, expected in documents:
        check(source, expected)


# Names past U+FFFF, which a writer may spell either way (as two surrogates
# of three bytes each, as this module's writers do, or in four bytes of
# standard UTF-8), and a letter composed and decomposed, which stay two names.
SPELLED_PREFIXES = ["p", "p\U00010000", "\U0001d400", "\u00e9", "e\u0301"]
SPELLED_LOCALS = ["a", "a\U00010000", "\U00010000", "\u00e9", "e\u0301", "\U0001d400\U00010000"]


@settings(max_examples=300, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(binary_documents(SPELLED_PREFIXES, SPELLED_LOCALS, (standard_utf8, modified_utf8)))
def test_a_name_is_one_name_however_a_binary_spells_it(document):
    # Python's parser knows no names past U+FFFF: the written text is read
    # by pattern, and checked for what would make it no XML.
    source, expected = document
    if expected is None:
        with pytest.raises(RuntimeError, match="^Parsing error$"):
            Quorin2.FromBinary(source)
        return
    for form, text in written_forms(source).items():
        assert repeated_attribute_names(text) == [], (form, source, text)
        assert element_tree(text) == expected, (form, source, text)


@pytest.mark.parametrize("before, source, expected", [
    # One prefix for two namespaces in sibling scopes.
    (None, b'<r><a xmlns:p="urn:one" p:x="1"/><b xmlns:p="urn:two" p:y="2"/></r>',
     expected_tree(None, "r", {}, [expected_tree(None, "a", {("file:///urn:one", "x"): "1"}, []),
                                   expected_tree(None, "b", {("file:///urn:two", "y"): "2"}, [])])),
    # Two namespaces of one tag that an earlier document gave one prefix.
    (b'<a xmlns:p="urn:five"/>', b'<r xmlns:q="urn:five" xmlns:p="urn:six" q:x="1" p:y="2"/>',
     expected_tree(None, "r", {("file:///urn:five", "x"): "1", ("file:///urn:six", "y"): "2"}, [])),
])
def test_reported_documents(before, source, expected):
    if before is not None:
        Quorin2.FromBinary(before)
    check(source, expected)


def test_a_name_that_only_begins_with_xmlns_is_an_attribute():
    text = Quorin2.FromBinary(b'<Version xmlns="Vexar.xsd" xmlnsfoo="1" Major="1"/>')
    root = ET.fromstring(text)
    assert root.tag == "{file:///Vexar.xsd}Version"
    assert root.get("xmlnsfoo") == "1"
    # The schema class took the document: it writes its own defaults.
    assert root.get("Minor") == "0"


@pytest.mark.parametrize("source", [
    # An undeclared attribute prefix inside a namespace: no written form keeps the name.
    b'<a xmlns="urn:one" q:k="v"/>',
    PLAIN_HEADER + b"\x04\x12\x32\x05xmlns" + ustr("urn:one") + b"\x01\x12\x32\x01e\x03\x32\x01q\x32\x01k"
    + ustr("v") + b"\x02",
    # Nothing may be in the namespace of xmlns, nor may it be the default,
    # even where no element takes it.
    b'<a xmlns="http://www.w3.org/2000/xmlns/"/>',
    b'<p:a xmlns:p="http://www.w3.org/2000/xmlns/"/>',
    b'<xml:a xmlns="http://www.w3.org/2000/xmlns/"/>',
    PLAIN_HEADER + b"\x04\x12\x32\x05xmlns" + ustr("http://www.w3.org/2000/xmlns/") + b"\x01\x12\x32\x01e\x02",
    PLAIN_HEADER + b"\x04\x12\x32\x05xmlns" + ustr("http://www.w3.org/2000/xmlns/") + b"\x01\x32\x03xml\x32\x01e\x02",
])
def test_names_without_a_written_form_are_refused(source):
    with pytest.raises(RuntimeError, match="^Parsing error$"):
        Quorin2.FromBinary(source)


def refused_everywhere(source):
    for function in (Quorin2.ToBinary, Quorin2.FromBinary):
        with pytest.raises(RuntimeError, match="^Parsing error$"):
            function(source)


def clash(first_uri, second_uri, second_prefix, second_local="attr"):
    """<f> declaring a and b, holding <bar a:attr="1" {second_prefix}:{second_local}="2"/> (in a's namespace
    when second_prefix is empty), in XML text and in both binary forms."""
    element = "a:bar" if not second_prefix else "bar"
    second = f"{second_prefix}:{second_local}" if second_prefix else second_local
    text = (f'<f xmlns:a="{first_uri}" xmlns:b="{second_uri}"><{element} a:attr="1" {second}="2"/></f>').encode()
    binary = binary_forms((4, "xmlns", "a", first_uri), (4, "xmlns", "b", second_uri), (1, "", "f", None),
                          (1, "" if second_prefix else "a", "bar", None), (3, "a", "attr", "1"),
                          (3, second_prefix, second_local, "2"), (2, None), (2, None))
    return [text] + binary


# Two attributes of one element that meet in one name: namespace names are
# equal as URIs, without regard to letter case, and an unprefixed attribute
# takes its element's namespace.
CLASHES = [
    ("http://e.org/w", "http://e.org/w", "b"),
    ("http://e.org/w", "http://E.org/w", "b"),
    ("urn:w", "urn:W", "b"),
    ("http://e.org/w", "urn:other", ""),
]


@pytest.mark.parametrize("first_uri, second_uri, second_prefix", CLASHES)
def test_attributes_that_meet_in_one_name_refuse_the_document(first_uri, second_uri, second_prefix):
    for source in clash(first_uri, second_uri, second_prefix):
        refused_everywhere(source)
    # The same documents with two names convert, in every form, keeping both values.
    for source in clash(first_uri, second_uri, second_prefix, second_local="other"):
        text = Quorin2.FromBinary(source)
        bar = ET.fromstring(text)[0]
        assert sorted(bar.attrib.values()) == ["1", "2"], text
        assert Quorin2.FromBinary(Quorin2.ToBinary(source)) == text


@pytest.mark.parametrize("source", [
    # No prefix or local part of a qualified name begins with a combining mark, a digit, "-" or ".".
    "<A.-:\u0300\u00b7/>",
    '<a:\u0300b xmlns:a="urn:a"/>',
    '<a:-b xmlns:a="urn:a"/>',
    '<r xmlns:a="urn:a" a:1x="v"/>',
    '<r xmlns:a="urn:a" a:\u0300="v"/>',
    '<r xmlns:\u00b7a="urn:a"/>',
])
def test_names_whose_parts_are_not_names_are_refused(source):
    refused_everywhere(source.encode())


@pytest.mark.parametrize("source", [
    # The prefix xmlns only declares: no element or attribute name has it.
    b"<xmlns:a/>",
    b'<r xmlns:p="urn:one"><xmlns:p/></r>',
    *binary_forms((1, "xmlns", "e", None), (2, None)),
    *binary_forms((1, "", "e", None), (3, "xmlns", "k", "v"), (2, None)),
])
def test_names_with_the_prefix_xmlns_are_refused(source):
    refused_everywhere(source)


def test_names_with_combining_marks_inside_convert():
    source = '<a.-:b\u0300\u00b7 xmlns:a.-="urn:a" a.-:c\u0300="1" d\u0301="2"/>'.encode()
    text = Quorin2.FromBinary(source)
    root = ET.fromstring(text)
    assert root.tag == "{file:///urn:a}b\u0300\u00b7"
    assert root.attrib == {"c\u0300": "1", "d\u0301": "2"}   # both in the element's namespace, unprefixed
    assert Quorin2.FromBinary(Quorin2.ToBinary(source)) == text
    assert Quorin2.ToBinary(text) == Quorin2.ToBinary(source)


XML_NS = "{http://www.w3.org/XML/1998/namespace}"


@pytest.mark.parametrize("source, expected, names", [
    (b"<xml:foo/>", b"<xml:foo/>\r\n", [XML_NS + "foo"]),
    (b"<r><xml:lang>en</xml:lang></r>", b"<r>\r\n\t<xml:lang>\r\nen\t</xml:lang>\r\n</r>\r\n",
     ["r", XML_NS + "lang"]),
    # The prefix is written on every name in the namespace, never declared;
    # an unprefixed name inside takes its element's namespace, as elsewhere.
    (b'<r xmlns="urn:r"><xml:a b="1"><c/><d xmlns=""/></xml:a></r>',
     b'<r xmlns="file:///urn:r">\r\n\t<xml:a xml:b="1">\r\n\t\t<xml:c/>\r\n\t\t<d xmlns=""/>\r\n'
     b"\t</xml:a>\r\n</r>\r\n",
     ["{file:///urn:r}r", XML_NS + "a", XML_NS + "b", XML_NS + "c", "d"]),
    # The namespace of xml as the default, which XML forbids: read as in
    # binary, where the writers declare it so, its names go by the prefix.
    (b'<a xmlns="http://www.w3.org/XML/1998/namespace" b="1"><c/></a>',
     b'<xml:a xml:b="1">\r\n\t<xml:c/>\r\n</xml:a>\r\n', [XML_NS + "a", XML_NS + "b", XML_NS + "c"]),
])
def test_elements_in_the_xml_namespace_convert(source, expected, names):
    text = Quorin2.FromBinary(source)
    assert text == b'<?xml version="1.0" encoding="UTF-8"?>\r\n' + expected
    compressed = Quorin2.ToBinary(source)
    assert Quorin2.FromBinary(compressed) == text
    assert Quorin2.ToBinary(text) == compressed
    # What a reader that knows XML's namespace rules makes of the text.
    assert [name for e in ET.fromstring(text).iter() for name in [e.tag, *e.attrib]] == names

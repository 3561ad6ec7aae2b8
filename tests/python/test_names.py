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
from stored_bytes import ustr

PLAIN_HEADER = b"VESKQUORIN\x02\x00"
ZIP_HEADER = b"VESKQUORINZIP\x02\x00"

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
    """(source bytes, expected tree) of an XML text document."""
    bindings = {}

    def element(parent_ns, depth):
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

        attributes, written = {}, []
        for _ in range(draw(st.integers(0, 3))):
            a_prefix = draw(st.sampled_from([None] + sorted(bindings)))
            a_local = draw(st.sampled_from(LOCALS))
            key = (namespace if a_prefix is None else bindings[a_prefix], a_local)
            if key in attributes:
                continue
            attributes[key] = draw(VALUES)
            a_qname = a_local if a_prefix is None else f"{a_prefix}:{a_local}"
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
    return source.encode("utf-8"), tree


class AtomWriter:
    """The atom form: a first use spells the name out, later uses number it."""

    def __init__(self):
        self.numbers = {}

    def __call__(self, name):
        if not name:
            return b"\x12"
        if name in self.numbers:
            return b"\x27" + bytes([self.numbers[name]])
        self.numbers[name] = len(self.numbers)
        data = name.encode("utf-8")
        return b"\x32" + bytes([len(data)]) + data


@st.composite
def binary_documents(draw):
    """(plain binary stream, expected tree or None when it must be refused).

    Prefixes may be used before any declaration binds them and rebound later.
    An unbound prefix leaves a name without namespace, which an attribute
    inside a namespace cannot be written as: such a stream is refused.
    """
    atom = AtomWriter()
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
        for prefix in draw(st.lists(st.sampled_from(PREFIXES), max_size=2, unique=True)):
            uri = draw(st.sampled_from(sorted(URIS)))
            out += b"\x04" + atom("xmlns") + atom(prefix) + ustr(uri)
            bindings[prefix] = URIS[uri]
        prefix = draw(st.sampled_from([""] + PREFIXES))
        namespace = inherited if not prefix else bindings.get(prefix)
        local = draw(st.sampled_from(LOCALS))
        out += b"\x01" + atom(prefix) + atom(local)
        attributes = {}
        for _ in range(draw(st.integers(0, 3))):
            a_prefix = draw(st.sampled_from([""] + PREFIXES))
            a_local = draw(st.sampled_from(LOCALS + ["xmlns"]))
            a_namespace = namespace if not a_prefix else bindings.get(a_prefix)
            if (a_namespace is None and namespace is not None) or (a_namespace == namespace and a_local == "xmlns"):
                refused = True
            value = draw(VALUES)
            attributes[(a_namespace, a_local)] = value   # a repeated name replaces the value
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
    # An element in the xml namespace would need a default declaration of it.
    b"<xml:a/>",
])
def test_names_without_a_written_form_are_refused(source):
    with pytest.raises(RuntimeError, match="^Parsing error$"):
        Quorin2.FromBinary(source)

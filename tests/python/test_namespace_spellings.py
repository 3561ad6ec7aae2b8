"""The namespaces of xml and xmlns in every spelling a namespace name may take.

A namespace name is read as a URI: blanks around it go, "url:" in front goes,
"/./" and "x/../" segments go, a port of 0 is not written, and two names
that differ only in letter case are one namespace. Whatever spelling names
the namespace of xmlns (or of xml) is held to XML's rules for it, so what
one reader takes, the writers write in a form the other reader takes back.
"""
import subprocess
import sys
import xml.etree.ElementTree as ET
import zlib

import pytest
from hypothesis import HealthCheck, given, settings, strategies as st

import Quorin2
from binary_records import PLAIN_HEADER, ZIP_HEADER, AtomWriter, binary_forms
from stored_bytes import ustr

XMLNS = "http://www.w3.org/2000/xmlns/"
XML = "http://www.w3.org/XML/1998/namespace"
HEADER = b'<?xml version="1.0" encoding="UTF-8"?>\r\n'

# The spellings of the namespace of xmlns, as characters (a tab is
# written "&#9;" in text, where it would otherwise read as a space).
XMLNS_SPELLINGS = [" " + XMLNS, XMLNS + " ", "\t" + XMLNS, "url:" + XMLNS, "http://www.w3.org/2000/./xmlns/",
                   "HTTP://WWW.W3.ORG/2000/XMLNS/"]


def in_text(name):
    return name.replace("\t", "&#9;").replace("\n", "&#10;").replace("\r", "&#13;")


def refused(function, source):
    with pytest.raises(RuntimeError, match="^Parsing error$"):
        function(source)


@pytest.mark.parametrize("name", XMLNS_SPELLINGS)
def test_a_prefix_bound_to_the_xmlns_namespace_in_any_spelling_is_refused(name):
    for doc in (f'<r xmlns:p="{in_text(name)}" p:x="1"/>', f'<r><s xmlns:p="{in_text(name)}" p:x="1"/></r>'):
        for function in (Quorin2.ToBinary, Quorin2.FromBinary):
            refused(function, doc.encode())
    for stream in binary_forms((4, "xmlns", "p", name), (1, "", "r", None), (3, "p", "x", "1"), (2, None)):
        refused(Quorin2.FromBinary, stream)


def test_url_in_capitals_is_part_of_the_name():
    # Only "url:" as written is skipped: "URL:" names a file URI of its own.
    doc = b'<r xmlns:p="URL:http://www.w3.org/2000/xmlns/" p:x="1"/>'
    text = Quorin2.FromBinary(Quorin2.ToBinary(doc))
    assert text == HEADER + b'<r xmlns:p="file:///URL:http://www.w3.org/2000/xmlns/" p:x="1"/>\r\n'
    assert Quorin2.FromBinary(Quorin2.ToBinary(text)) == text


@pytest.mark.parametrize("name", ["HTTP://WWW.W3.ORG/XML/1998/NAMESPACE", " url:http://www.w3.org/XML/./1998/namespace"])
def test_xml_may_be_bound_to_its_own_namespace_in_any_spelling(name):
    doc = f'<r xmlns:xml="{name}" xml:lang="en"><p:c xmlns:p="{name}" p:a="1"/></r>'.encode()
    expected = HEADER + b'<r xml:lang="en">\r\n\t<xml:c xml:a="1"/>\r\n</r>\r\n'
    assert Quorin2.FromBinary(doc) == expected
    assert Quorin2.FromBinary(Quorin2.ToBinary(doc)) == expected
    for stream in binary_forms((4, "xmlns", "xml", name), (1, "xml", "r", None), (3, "xml", "lang", "en"), (2, None)):
        assert Quorin2.FromBinary(stream) == HEADER + b'<xml:r xml:lang="en"/>\r\n'


def test_which_spelling_the_process_met_first_does_not_decide():
    # The process keeps the first spelling it met as the namespace's name:
    # here a case variant, met before any document names the namespace of
    # xmlns as written, in a fresh process.
    script = """if True:
        import Quorin2
        for doc in (b'<r xmlns="HTTP://WWW.W3.ORG/2000/XMLNS/"/>', b'<r xmlns="http://www.w3.org/2000/xmlns/"/>',
                    b'<r xmlns:p=" http://www.w3.org/2000/XMLNS/" p:x="1"/>'):
            try:
                Quorin2.ToBinary(doc)
                print("accepted")
            except RuntimeError as error:
                print(error)
    """
    out = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, check=True).stdout
    assert out.splitlines() == ["Parsing error"] * 3


# --- Properties over drawn documents -------------------------------------

# A namespace name, and which reserved namespace it names (None: neither).
OTHERS = [("http://spell.example/a/b", None), ("urn:spell-c", None)]
BASES = [(XMLNS, "xmlns"), (XML, "xml")] + OTHERS
# Most declarations are taken, so that most documents convert: "xml" is
# mostly bound to its own namespace, other prefixes and the default mostly
# to another.
FOR_XML = [(XML, "xml")] * 4 + BASES
FOR_OTHERS = BASES + OTHERS * 2
BLANKS = st.text(st.sampled_from(" \t\n\r"), max_size=2)


@st.composite
def spellings(draw, bases=BASES):
    """(namespace name as characters, the reserved namespace it names or None)."""
    base, kind = draw(st.sampled_from(bases))
    name = base
    if base.startswith("http://"):
        host_end = base.index("/", len("http://"))
        slashes = [i for i, c in enumerate(base) if c == "/" and i >= host_end]
        at = draw(st.sampled_from(slashes))
        segment = draw(st.sampled_from(["", "/.", "/x/.."]))
        port = draw(st.sampled_from(["", "", ":0", ":"]))
        name = base[:host_end] + port + base[host_end:at] + segment + base[at:]
        if draw(st.booleans()):
            name += "#"   # an empty fragment is not written
    capitals = draw(st.sampled_from(["none", "all", "some"]))
    if capitals == "all":
        name = name.upper()
    elif capitals == "some":
        flips = draw(st.lists(st.booleans(), min_size=len(name), max_size=len(name)))
        name = "".join(c.upper() if flip else c for c, flip in zip(name, flips))
    marker = draw(st.sampled_from(["", "", "url:", "URL:", "Url:"]))
    if marker and marker != "url:":
        kind = None   # no marker to skip: part of a name of its own
    return draw(BLANKS) + marker + name + draw(BLANKS), kind


def binding_refused(prefix, kind):
    """XML's rules for a prefixed declaration."""
    return prefix == "xmlns" or kind == "xmlns" or (prefix == "xml" and kind != "xml")


LOCALS = ["a", "b", "lang"]


@st.composite
def documents(draw, binary):
    """(source, expected or None when it must be refused). Expected: for every
    element in document order, whether it is in the xml namespace, and the
    same for each of its attributes by local name.

    Prefixes are only used once bound (a binding holds to the end of the
    document) and an element's attributes have distinct local names, so
    nothing but a declaration, or an element in the xmlns namespace, is
    refused."""
    atom = AtomWriter()
    bindings = {"xml": "xml"}
    refuse = False
    expected = []

    def element(parent_kind, depth):
        nonlocal refuse
        out, decls = b"", ""
        kind = parent_kind
        if draw(st.booleans()):
            name, named = draw(spellings(FOR_OTHERS)) if draw(st.integers(0, 5)) else ("", "none")
            if binary:
                out += b"\x04" + atom("") + atom("xmlns") + ustr(name)
            else:
                decls += f' xmlns="{in_text(name)}"'
            # Both readers: the namespace of xml may be the default, that of
            # xmlns not even where no element takes it.
            refuse = refuse or named == "xmlns"
            kind = named
        for prefix in draw(st.lists(st.sampled_from(["p", "q"] * 4 + ["xml", "xml", "xmlns"]), max_size=2,
                                    unique=True)):
            name, named = draw(spellings(FOR_XML if prefix == "xml" else FOR_OTHERS))
            if binary:
                out += b"\x04" + atom("xmlns") + atom(prefix) + ustr(name)
            else:
                decls += f' xmlns:{prefix}="{in_text(name)}"'
            refuse = refuse or binding_refused(prefix, named)
            bindings[prefix] = named
        prefix = draw(st.sampled_from([None] + sorted(p for p in bindings if p != "xmlns")))
        if prefix is not None:
            kind = bindings[prefix]
        refuse = refuse or kind == "xmlns"
        local = draw(st.sampled_from(LOCALS))
        attributes, written = {}, ""
        if binary:
            out += b"\x01" + atom(prefix or "") + atom(local)
        for a_local in draw(st.lists(st.sampled_from(LOCALS), max_size=3, unique=True)):
            a_prefix = draw(st.sampled_from([None] + sorted(p for p in bindings if p != "xmlns")))
            attributes[a_local] = (kind if a_prefix is None else bindings[a_prefix]) == "xml"
            if binary:
                out += b"\x03" + atom(a_prefix or "") + atom(a_local) + ustr("v")
            else:
                written += f' {a_prefix + ":" if a_prefix else ""}{a_local}="v"'
        expected.append((kind == "xml", attributes))
        children = [element(kind, depth + 1) for _ in range(draw(st.integers(0, 2)) if depth < 2 else 0)]
        if binary:
            return out + b"".join(children) + b"\x02"
        qname = f"{prefix}:{local}" if prefix else local
        return f"<{qname}{decls}{written}>{''.join(children)}</{qname}>"

    body = element("none", 0)
    source = PLAIN_HEADER + body if binary else body.encode()
    return source, None if refuse else expected


def in_xml(name):
    return name.startswith("{" + XML + "}")


def xml_kinds(text):
    """What Python's namespace-aware parser reads from the text: per element,
    whether it is in the xml namespace, and the same for its attributes."""
    return [(in_xml(e.tag), {a.rpartition("}")[2]: in_xml(a) for a in e.attrib}) for e in ET.fromstring(text).iter()]


def names(text):
    return [(e.tag, sorted(e.attrib.items())) for e in ET.fromstring(text).iter()]


@settings(max_examples=300, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(documents(binary=False))
def test_whatever_to_binary_accepts_reads_back_and_is_taken_again(document):
    source, expected = document
    if expected is None:
        refused(Quorin2.ToBinary, source)
        return
    compressed = Quorin2.ToBinary(source)
    text = Quorin2.FromBinary(compressed)
    assert Quorin2.FromBinary(PLAIN_HEADER + zlib.decompress(compressed[len(ZIP_HEADER):])) == text
    assert xml_kinds(text) == expected, (source, text)
    assert names(Quorin2.FromBinary(Quorin2.ToBinary(text))) == names(text)


@settings(max_examples=300, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(documents(binary=True))
def test_whatever_from_binary_accepts_to_binary_takes_again(document):
    source, expected = document
    if expected is None:
        refused(Quorin2.FromBinary, source)
        return
    text = Quorin2.FromBinary(source)
    assert xml_kinds(text) == expected, (source, text)
    assert names(Quorin2.FromBinary(Quorin2.ToBinary(text))) == names(text)

"""What the README says the module does not do, shown on small documents, so the list stays true."""
import re
import subprocess
import sys
import zlib

import pytest

import Quorin2
from binary_records import ZIP_HEADER, plain_records
from stored_bytes import i32, message, real, translated_string, ustr

HEADER = b'<?xml version="1.0" encoding="UTF-8"?>\r\n'


def text_round_trip(doc):
    return Quorin2.FromBinary(Quorin2.ToBinary(doc))


def test_only_elements_attributes_and_text_are_kept():
    # Comments, processing instructions and the document type declaration go;
    # what the internal subset defines is applied: default attribute values and entities.
    doc = (b'<?xml version="1.0"?>\n<?xml-stylesheet href="s.xsl"?>\n'
           b'<!DOCTYPE r [<!ATTLIST r kind CDATA "plain"><!ENTITY who "all">]>\n'
           b'<!-- about r --><r><?step one?>hello &who;<!-- end --></r>\n<!-- after -->')
    assert text_round_trip(doc) == HEADER + b'<r kind="plain">\r\nhello all</r>\r\n'


@pytest.mark.parametrize("doc,written", [
    # One text per element: the pieces around child elements are trimmed and
    # joined, and a generic element writes its text after its children.
    (b"<r>one <c/> two <d/>three</r>", b"<r>\r\n\t<c/>\r\n\t<d/>\r\nonetwothree</r>\r\n"),
    # Comments and processing instructions do not split a piece.
    (b"<r>a <!-- c --> b <?p?> c</r>", b"<r>\r\na  b  c</r>\r\n"),
    # Leading and trailing white space goes, whatever xml:space says.
    (b'<r xml:space="preserve">\n\t keep  this \n</r>', b'<r xml:space="preserve">\r\nkeep  this</r>\r\n'),
    # The writer's line break and indentation sit inside the text written.
    (b"<r><c>x</c></r>", b"<r>\r\n\t<c>\r\nx\t</c>\r\n</r>\r\n"),
])
def test_an_element_keeps_one_trimmed_text(doc, written):
    assert text_round_trip(doc) == HEADER + written


def test_external_definitions_are_never_read(tmp_path):
    secret = tmp_path / "secret.txt"
    secret.write_text("SECRET")
    definitions = tmp_path / "defs.dtd"
    definitions.write_text('<!ATTLIST r extra CDATA "FROMDTD">')
    doc = (f'<!DOCTYPE r SYSTEM "{definitions.as_uri()}" '
           f'[<!ENTITY e SYSTEM "{secret.as_uri()}">]><r>a&e;b</r>').encode()
    assert text_round_trip(doc) == HEADER + b"<r>\r\nab</r>\r\n"


def test_entity_expansion_and_nesting_are_bounded():
    laughs = b'<!DOCTYPE r [<!ENTITY a0 "lol">' + b"".join(
        b'<!ENTITY a%d "%s">' % (i, b"&a%d;" % (i - 1) * 10) for i in range(1, 10)) + b"]><r>&a9;</r>"
    with pytest.raises(RuntimeError, match="^Parsing error$"):
        Quorin2.ToBinary(laughs)

    def nested(depth):
        return b"<e>" * depth + b"</e>" * depth

    Quorin2.ToBinary(nested(256))
    with pytest.raises(RuntimeError, match="^Parsing error$"):
        Quorin2.ToBinary(nested(257))


@pytest.mark.parametrize("doc,same_as", [
    # A binding lasts to the end of the document, until the prefix is bound again.
    (b'<r><a xmlns:p="urn:readme-p"/><p:b/></r>', b'<r><a/><b xmlns="urn:readme-p"/></r>'),
    (b'<r xmlns:p="urn:readme-1"><a xmlns:p="urn:readme-2"/><p:b/></r>', b'<r><a/><b xmlns="urn:readme-2"/></r>'),
    # Unprefixed, an element takes its parent's namespace, however the parent
    # got it, and an attribute its element's.
    (b'<r xmlns="urn:readme-d"><p:c xmlns:p="urn:readme-p"><g/></p:c></r>',
     b'<r xmlns="urn:readme-d"><c xmlns="urn:readme-p"><g xmlns="urn:readme-p"/></c></r>'),
    (b'<p:r xmlns:p="urn:readme-p" a="1"/>', b'<p:r xmlns:p="urn:readme-p" p:a="1"/>'),
    # A prefix nothing declares: no namespace, and the document converts.
    (b'<r xmlns="urn:readme-d"><q:c q:a="1"/></r>', b'<r xmlns="urn:readme-d"><c xmlns="" a="1"/></r>'),
    # Namespace names are URIs: equal without regard to letter case.
    (b'<r xmlns="urn:readme-x"><c xmlns="URN:README-X"/></r>', b'<r xmlns="urn:readme-x"><c/></r>'),
    (b'<r xmlns="http://readme.example/n"><c xmlns="HTTP://README.EXAMPLE/N"/></r>',
     b'<r xmlns="http://readme.example/n"><c/></r>'),
])
def test_namespaces_follow_the_module_s_own_rules(doc, same_as):
    assert Quorin2.ToBinary(doc) == Quorin2.ToBinary(same_as)


@pytest.mark.parametrize("doc", [
    # An attribute in no namespace on an element in one: it could not be written.
    b'<a:e xmlns:a="urn:readme-a" u:x="1"/>',
    b'<e xmlns="urn:readme-a" u:x="1"/>',
    # Nor one named xmlns in its element's namespace, nor a name with the prefix xmlns.
    b'<p:e xmlns:p="urn:readme-a" p:xmlns="1"/>',
    b'<xmlns:a/>',
    # Two attributes that the rules give one name, in XML text and in binary.
    b'<e xmlns:a="urn:readme-w" xmlns:b="URN:README-W" a:x="1" b:x="2"/>',
    b'<a:e xmlns:a="urn:readme-w" a:x="1" x="2"/>',
    plain_records((4, "xmlns", "a", ustr("urn:readme-w")), (4, "xmlns", "b", ustr("URN:README-W")), (1, "", "e", None),
            (3, "a", "x", ustr("1")), (3, "b", "x", ustr("2")), (2, None)),
    plain_records((4, "xmlns", "a", ustr("urn:readme-w")), (1, "a", "e", None), (3, "a", "x", ustr("1")),
            (3, "", "x", ustr("2")), (2, None)),
])
def test_names_the_rules_cannot_write_or_keep_apart_fail_the_call(doc):
    for function in (Quorin2.ToBinary, Quorin2.FromBinary):
        with pytest.raises(RuntimeError, match="^Parsing error$"):
            function(doc)


@pytest.mark.parametrize("parts, written", [
    # An unknown element keeps the later value, as text.
    ([(1, "", "r", None), (3, "", "a", ustr("1")), (3, "", "a", i32(2))], b'<r a="2"/>'),
    # A schema class's typed attribute takes the later record as it took the first.
    ([(4, "", "xmlns", ustr("Vexar.xsd")), (1, "", "Version", None), (3, "", "Major", i32(1)),
      (3, "", "Major", i32(2))],
     b'<Version xmlns="file:///Vexar.xsd" Major="2" Minor="0" Patch="0" Build="0"/>'),
    # A name is its characters, however the binary spells them: U+10000 as
    # two three-byte surrogates, then in four bytes of standard UTF-8.
    ([(1, "", "r", None), (3, "", b"a\xed\xa0\x80\xed\xb0\x80", ustr("1")), (3, "", b"a\xf0\x90\x80\x80", ustr("2"))],
     '<r a\U00010000="2"/>'.encode()),
    # So is a prefix: declared in both spellings, for two namespaces, the
    # later binding holds, and both records name one attribute.
    ([(4, "xmlns", b"p\xed\xa0\x80\xed\xb0\x80", ustr("urn:readme-s1")),
      (4, "xmlns", b"p\xf0\x90\x80\x80", ustr("urn:readme-s2")), (1, "", "r", None),
      (3, b"p\xf0\x90\x80\x80", "x", ustr("1")), (3, b"p\xed\xa0\x80\xed\xb0\x80", "x", ustr("2"))],
     '<r xmlns:p\U00010000="file:///urn:readme-s2" p\U00010000:x="2"/>'.encode()),
])
def test_a_binary_may_give_one_attribute_twice_under_one_written_name(parts, written):
    repeated = plain_records(*parts, (2, None))
    assert Quorin2.FromBinary(repeated) == HEADER + written + b"\r\n"
    assert text_round_trip(repeated) == HEADER + written + b"\r\n"


@pytest.mark.parametrize("second, written", [(ustr("3"), b"1 2 3"), (b"\x20\x01\x23\x05", b"5")])
def test_a_later_record_of_a_number_list_appends_text_and_a_list_replaces(second, written):
    repeated = plain_records((4, "xmlns", "procres", ustr("procres")), (1, "procres", "DropletInfo", None),
                             (3, "", "ColorName", ustr("c")), (3, "", "DropletList", ustr("1 2")),
                             (3, "", "DropletList", second), (2, None))
    assert b' DropletList="' + written + b'"' in Quorin2.FromBinary(repeated)


def test_a_namespace_name_is_read_as_a_uri_and_written_as_first_met():
    assert text_round_trip(b'<r xmlns="urn:readme-first"/>') == HEADER + b'<r xmlns="file:///urn:readme-first"/>\r\n'
    assert text_round_trip(b'<r xmlns="URN:Readme-First"/>') == HEADER + b'<r xmlns="file:///urn:readme-first"/>\r\n'


def test_the_namespaces_of_xml_and_xmlns_keep_xml_s_rules_in_every_spelling():
    for function in (Quorin2.ToBinary, Quorin2.FromBinary):
        with pytest.raises(RuntimeError, match="^Parsing error$"):
            function(b'<r xmlns:p=" HTTP://WWW.W3.ORG/2000/XMLNS/" p:x="1"/>')
        for doc in (b'<xml:r xmlns="http://www.w3.org/2000/xmlns/"/>', b'<xmlns:r/>',
                    b'<r xmlns:xml="urn:readme-x"/>'):
            with pytest.raises(RuntimeError, match="^Parsing error$"):
                function(doc)
    doc = b'<r xmlns:xml="url:http://www.w3.org/XML/1998/namespace" xml:lang="en"/>'
    assert text_round_trip(doc) == HEADER + b'<r xml:lang="en"/>\r\n'
    # The binary writers declare the namespace of xml as the default of such an element.
    assert b"http://www.w3.org/XML/1998/namespace" in zlib.decompress(Quorin2.ToBinary(b"<xml:r/>")[len(ZIP_HEADER):])
    # Another prefix or the default for the namespace of xml: rewritten, in
    # text and in the binary the writers make of it.
    for doc in (b'<p:r xmlns:p="http://www.w3.org/XML/1998/namespace"/>',
                b'<r xmlns="http://www.w3.org/XML/1998/namespace"/>'):
        assert Quorin2.FromBinary(doc) == HEADER + b'<xml:r/>\r\n'
        assert Quorin2.ToBinary(doc) == Quorin2.ToBinary(b'<xml:r/>')


def test_characters_xml_1_0_cannot_hold_are_written_as_their_code():
    doc = b'<?xml version="1.1"?><r a="x&#x1;y">t&#x1f;u</r>'
    text = text_round_trip(doc)
    assert text == HEADER + b'<r a="x[0x1]y">\r\nt[0x1f]u</r>\r\n'
    assert Quorin2.ToBinary(text) != Quorin2.ToBinary(doc)   # read back as that text
    with pytest.raises(RuntimeError, match="^Parsing error$"):
        Quorin2.ToBinary(b'<?xml version="1.1"?><r xmlns="urn:readme-&#x1;"><c/></r>')
    # Binary text may hold any UTF-16 unit: a lone surrogate becomes U+FFFD.
    body = zlib.decompress(Quorin2.ToBinary(b"<r>abc</r>")[15:])
    stored = b"VESKQUORIN\x02\x00" + body.replace(ustr("abc"), ustr("\x00\x0b\ufffe\uffff\ud800\x7f"))
    assert Quorin2.FromBinary(stored) == HEADER + "<r>\r\n[0x0][0xb][0xfffe][0xffff]\ufffd\x7f</r>\r\n".encode()


@pytest.mark.parametrize("token, written", [
    (b"\xc1\x81", "A"),                   # an overlong form
    (b"\xf8\x80\x80\x81\x81", "A"),        # five bytes
    (b"\x00\xc1\x81", "[0x0]A"),          # a zero byte beside them stays one
    (b"\xc0\x80\xc1\x81", "[0x0]A"),
    (b"\xc1", "\u00c1"),                  # cut off: Latin-1, byte by byte
    (b"\xffA", "\u00ffA"),
])
def test_a_token_in_neither_utf_8_spelling_is_written_as_read_leniently(token, written):
    stored = plain_records((1, "", "r", None), (3, "", "k", b"\x32" + bytes([len(token)]) + token), (2, None))
    assert Quorin2.FromBinary(stored) == HEADER + f'<r k="{written}"/>\r\n'.encode()
    with pytest.raises(RuntimeError, match="^Parsing error$"):
        Quorin2.FromBinary(plain_records((1, "", token, None), (2, None)))


def test_unbound_attributes_are_written_in_the_order_this_process_met_their_names():
    names = [f"readmeLimit{i}" for i in range(8)]
    doc = ("<r " + " ".join(f'{name}="{i}"' for i, name in enumerate(names)) + "/>").encode()
    # Another process stored the binary, having met the names in document order...
    stored = subprocess.run(
        [sys.executable, "-c", "import sys, Quorin2; sys.stdout.buffer.write(Quorin2.ToBinary(sys.stdin.buffer.read()))"],
        input=doc, capture_output=True, check=True).stdout
    # ...this one meets them in the opposite order first.
    Quorin2.ToBinary(("<q " + " ".join(f'{name}="x"' for name in reversed(names)) + "/>").encode())
    text = Quorin2.FromBinary(stored)
    again = Quorin2.ToBinary(text)
    assert again != stored
    assert Quorin2.FromBinary(again) == text
    assert sorted(re.findall(rb'(\w+)="(\d)"', text)) == sorted(re.findall(rb'(\w+)="(\d)"', doc))


def test_unbound_attributes_sharing_a_slot_may_come_out_in_another_order():
    # In a process of its own, whose tables no larger element has grown:
    # fresh names each time, met in orders that make some share a slot.
    script = """if True:
        import re, sys, Quorin2
        reordered = 0
        for trial in range(40):
            Quorin2.ToBinary(f"<v{trial}/>".encode())
            for filler in range(trial):
                Quorin2.ToBinary(f"<f{trial}x{filler}/>".encode())
            doc = f'<a v{trial}="1" w{trial}="2" n{trial}="3"/>'.encode()
            text = Quorin2.FromBinary(doc)
            again = Quorin2.FromBinary(Quorin2.ToBinary(doc))
            assert sorted(re.findall(rb'(\\w+)="(\\d)"', again)) == sorted(re.findall(rb'(\\w+)="(\\d)"', text))
            reordered += again != text
        print(reordered)
    """
    out = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, check=True).stdout
    assert int(out) > 0


def width_doc(value):
    return f'<RMD:PropertySet xmlns:RMD="ResultMetadata.xsd" ID="p" Width="{value}"/>'.encode()


@pytest.mark.parametrize("value,written", [
    # Four decimals, rounded half away from zero.
    ("1e-7", b"0"), ("-0.00005", b"-0.0001"), ("1.23456", b"1.234600"),
    # Every digit of a large value.
    ("1e31", None), ("-1.5e40", None), ("1e300", None), ("9e304", None), ("-1.7976931348623157e308", None),
    ("12345678901234567890123456789012.5", None), ("123456789012345", b"123456789012345"),
])
def test_a_real_keeps_four_decimals_and_reads_back_from_its_digits_however_many(value, written):
    binary = Quorin2.ToBinary(width_doc(value))
    text = Quorin2.FromBinary(binary)
    got = re.search(rb'Width="([^"]*)"', text).group(1)
    if written is not None:
        assert got == written
    else:
        assert re.fullmatch(rb"-?[0-9]+", got)
        assert int(got) == int(float(got))   # the exact value of a double, every digit of it
        assert float(got) == pytest.approx(float(value), rel=1e-14)
    assert Quorin2.ToBinary(text) == binary
    assert Quorin2.FromBinary(Quorin2.ToBinary(text)) == text
    assert Quorin2.ToBinary(binary) == binary


@pytest.mark.parametrize("value", ["1e40 1e40", "1e200 0", "1" + "0" * 300 + " " + " " * 200 + "-2.5"])
def test_a_pair_is_written_with_every_digit_and_reads_back(value):
    binary = Quorin2.ToBinary(
        f'<RMD:PropertySet xmlns:RMD="ResultMetadata.xsd" ID="p" Resolution="{value}"/>'.encode())
    assert Quorin2.ToBinary(binary) == binary
    text = Quorin2.FromBinary(binary)
    assert Quorin2.ToBinary(text) == binary
    assert Quorin2.FromBinary(Quorin2.ToBinary(text)) == text


def test_the_process_locale_and_thread_count_stay_as_they_were():
    # A fresh interpreter, so the module's first use (its default locale
    # included) happens inside the check.
    script = """
import locale, os, sys, Quorin2
def state():
    return locale.setlocale(locale.LC_ALL), sorted(os.listdir("/proc/self/task"))
before = state()
Quorin2.FromBinary(Quorin2.ToBinary(b'<r a="1.5">x</r>'))
Quorin2.TrMsgSubstitute(bytes.fromhex(sys.argv[1]))
Quorin2.TrStrSubstitute(bytes.fromhex(sys.argv[2]))
after = state()
sys.exit(None if after == before else f"{before} became {after}")
"""
    stored_message = message(0, "%^v:pt;mm^% at %^r^%", [("v", real(72)), ("r", real(1234.5))])
    subprocess.run([sys.executable, "-c", script, stored_message.hex(), translated_string(1, "t").hex()],
                   check=True, capture_output=True)

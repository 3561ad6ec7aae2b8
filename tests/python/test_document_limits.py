"""Limits on what a document may expand to are relative to its size.

Internal entities of any length convert when used a few times; Base64 values
whose declared length exceeds their text are zero-filled; documents that
would expand far beyond their size fail with the parse error, without
reserving the memory they ask for. So do documents whose start tags would
cost the parser time far beyond their size.
"""
import os
import subprocess
import sys
import textwrap

import pytest

import Quorin2

HEAD = b'<?xml version="1.0" encoding="UTF-8"?>\r\n'


def with_entity(value, body):
    return f'<!DOCTYPE a [<!ENTITY e "{value}">]>{body}'.encode()


@pytest.mark.parametrize("length", [1677, 1678, 20000, 200000])
def test_internal_entities_expand_in_text_and_attributes(length):
    x = "x" * length
    expected = HEAD + f'<a b="{x}">\r\n{x}{x}</a>\r\n'.encode()
    source = with_entity(x, '<a b="&e;">&e;&e;</a>')
    assert Quorin2.FromBinary(source) == expected
    assert Quorin2.FromBinary(Quorin2.ToBinary(source)) == expected


def binary_value(text):
    return f'<ParamValue_Binary xmlns="file:///Vexar.xsd" value="{text}"/>'.encode()


@pytest.mark.parametrize("declared, written", [
    ("6 YWJj", "6 YWJjAAAA"),
    ("100 YWJj", "100 YWJj" + "A" * 68 + "\n" + "A" * 62 + "=="),
    ("3 YWJj", "3 YWJj"),
    ("2 YWJj", "2 YWI="),
])
def test_declared_byte_lengths_govern_the_value(declared, written):
    expected = HEAD + binary_value(written) + b"\r\n"
    assert Quorin2.FromBinary(binary_value(declared)) == expected
    assert Quorin2.FromBinary(Quorin2.ToBinary(binary_value(declared))) == expected


HOSTILE = {
    "entity text": with_entity("x" * 100000, "<a>" + "&e;" * 9000 + "</a>"),
    "entity attribute": with_entity("x" * 100000, '<a b="' + "&e;" * 9000 + '"/>'),
    "attribute defaults": ("<!DOCTYPE a [<!ATTLIST c d CDATA '" + "y" * 10000 + "'>]><a>"
                           + "<c/>" * 20000 + "</a>").encode(),
    "zero fill": binary_value("2000000000 YWJj"),
}


@pytest.mark.parametrize("name", sorted(HOSTILE))
def test_amplifying_documents_fail_with_the_parse_error(name):
    for function in (Quorin2.ToBinary, Quorin2.FromBinary):
        with pytest.raises(RuntimeError, match="^Parsing error$"):
            function(HOSTILE[name])


@pytest.mark.skipif("asan" in os.environ.get("LD_PRELOAD", ""), reason="the sanitizer reserves its own address space")
def test_amplifying_documents_fail_within_bounded_memory():
    # With address space capped a little above what the interpreter holds,
    # each document still fails cleanly, and the resident peak shows that
    # none came near the cap on its way to failing.
    script = textwrap.dedent(f"""
        import resource, sys
        sys.path[:0] = {[os.path.dirname(os.path.abspath(__file__))] + sys.path!r}
        import Quorin2
        from test_document_limits import HOSTILE
        with open("/proc/self/statm") as f:
            held = int(f.read().split()[0]) * resource.getpagesize()
        cap = held + (1 << 30)
        before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
        resource.setrlimit(resource.RLIMIT_AS, (cap, cap))
        for document in HOSTILE.values():
            try:
                Quorin2.ToBinary(document)
            except RuntimeError as error:
                assert str(error) == "Parsing error"
            else:
                raise AssertionError("accepted")
        grown = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before
        print("refused" if grown < 400 * 1024 else f"grew {{grown}} KiB")
    """)
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=120)
    assert result.stdout.strip() == "refused", result.stderr


def large_tag(attributes):
    return "<a" + "".join(f' a{i}="{i}"' for i in range(attributes)) + "/>"


def test_tags_after_a_large_tag_keep_their_attributes_and_defaults():
    source = ('<!DOCTYPE r [<!ATTLIST b d CDATA "x" e CDATA #IMPLIED>]><r>' + large_tag(300)
              + '<b c="1"/><b e="2"/><e/></r>').encode()
    for written in (Quorin2.FromBinary(source), Quorin2.FromBinary(Quorin2.ToBinary(source))):
        head, root, large, rest = written.split(b"\r\n", 3)
        assert (head + b"\r\n", root) == (HEAD, b"<r>")
        # Unbound attributes come out in the order of their table.
        assert sorted(large.strip(b"\t<a/>").split()) == sorted(f'a{i}="{i}"'.encode() for i in range(300))
        # Their order follows the order in which the process first met the
        # names, so only the attributes themselves are compared.
        b1, b2, tail = rest.split(b"\r\n", 2)
        assert sorted(b1.strip(b"\t<b/>").split()) == [b'c="1"', b'd="x"']
        assert sorted(b2.strip(b"\t<b/>").split()) == [b'd="x"', b'e="2"']
        assert tail == b'\t<e/>\r\n</r>\r\n'


# One large tag, or one element with many declared attributes, and then many
# small tags: the parser works on every small tag in proportion to the large
# part. Each would take minutes at 20 MB.
SLOW_TAGS = {
    "large tag": ("<r>" + large_tag(30000) + '<b c="1"/>' * 200000 + "</r>").encode(),
    "declared attributes": ("<!DOCTYPE r [<!ATTLIST b " + "".join(f"d{i} CDATA #IMPLIED " for i in range(20000))
                            + ">]><r>" + "<b/>" * 100000 + "</r>").encode(),
}


@pytest.mark.parametrize("name", sorted(SLOW_TAGS))
def test_start_tags_that_would_cost_the_parser_quadratic_time_fail_with_the_parse_error(name):
    for function in (Quorin2.ToBinary, Quorin2.FromBinary):
        with pytest.raises(RuntimeError, match="^Parsing error$"):
            function(SLOW_TAGS[name])

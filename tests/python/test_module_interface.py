"""The module's face: method table, argument conversion and error mapping."""
import os
import zlib

import pytest

import Quorin2

DOC = b'<?xml version="1.0"?>\n<job name="a &amp; b"><step n="1">first</step><step n="2"/></job>'


def test_method_table():
    assert Quorin2.__name__ == "Quorin2"
    assert Quorin2.__doc__ == ""
    docs = {
        "FromBinary": "Converts a binary xml data into a plain xml data",
        "ToBinary": "Converts a plain xml data into a binary xml data",
        "TrMsgSubstitute": "Substitutes a translated message",
        "TrStrSubstitute": "Substitutes a translated string",
    }
    public = sorted(n for n in dir(Quorin2) if not n.startswith("__"))
    assert public == sorted(docs)
    for name, doc in docs.items():
        assert getattr(Quorin2, name).__doc__ == doc


ALL = [Quorin2.ToBinary, Quorin2.FromBinary, Quorin2.TrMsgSubstitute, Quorin2.TrStrSubstitute]


@pytest.mark.parametrize("function", ALL, ids=lambda f: f.__name__)
@pytest.mark.parametrize("argument", [1, bytearray(b"<a/>"), memoryview(b"<a/>"), None, [b"<a/>"]], ids=repr)
def test_only_bytes_and_str_are_accepted(function, argument):
    with pytest.raises(TypeError):
        function(argument)


@pytest.mark.parametrize("function", ALL, ids=lambda f: f.__name__)
def test_exactly_one_argument(function):
    with pytest.raises(TypeError):
        function()
    with pytest.raises(TypeError):
        function(b"<a/>", b"<b/>")
    with pytest.raises(TypeError):
        function(data=b"<a/>")


@pytest.mark.parametrize("function", ALL, ids=lambda f: f.__name__)
def test_non_ascii_str_fails_in_the_codec(function):
    with pytest.raises(UnicodeEncodeError):
        function("<a>\u00e9</a>")


def test_ascii_str_and_subclasses_behave_like_bytes():
    class B(bytes):
        pass

    class S(str):
        pass

    expected = Quorin2.ToBinary(DOC)
    assert Quorin2.ToBinary(DOC.decode("ascii")) == expected
    assert Quorin2.ToBinary(B(DOC)) == expected
    assert Quorin2.ToBinary(S(DOC.decode("ascii"))) == expected


def test_conversions_accept_all_three_forms():
    compressed = Quorin2.ToBinary(DOC)
    assert compressed.startswith(b"VESKQUORINZIP\x02\x00")
    text = Quorin2.FromBinary(compressed)
    assert text.startswith(b'<?xml version="1.0" encoding="UTF-8"?>\r\n')
    assert Quorin2.FromBinary(DOC) == text
    assert Quorin2.ToBinary(compressed) == compressed
    assert Quorin2.ToBinary(text) == compressed
    # The plain binary form: the same records without the deflate layer.
    plain = b"VESKQUORIN\x02\x00" + zlib.decompress(compressed[15:])
    assert Quorin2.FromBinary(plain) == text
    assert Quorin2.ToBinary(plain) == compressed
    # The minor version byte is not checked.
    assert Quorin2.FromBinary(b"VESKQUORIN\x02\x07" + plain[12:]) == text


@pytest.mark.parametrize(
    "data",
    [
        b"",
        b"   ",
        b"<a>",
        b"not xml",
        b"<a></b>",
        b"VESKQUORIN",                       # only the magic: taken as XML text
        b"VESKQUORIN\x03\x00\x00",           # wrong major version
        b"VESKQUORINZIP\x01\x00\x00",
        b"VESKQUORINZIP\x02\x00garbage",     # not a deflate stream
        b"VESKQUORIN\x02\x00\x1f",           # unknown record tag
    ],
)
def test_unusable_input_is_a_parsing_error(data):
    for function in (Quorin2.ToBinary, Quorin2.FromBinary):
        with pytest.raises(RuntimeError, match="^Parsing error$"):
            function(data)


def test_cut_binary_never_succeeds_silently_with_garbage():
    compressed = Quorin2.ToBinary(DOC)
    text = Quorin2.FromBinary(compressed)
    for n in range(len(compressed)):
        try:
            result = Quorin2.FromBinary(compressed[:n])
        except RuntimeError as error:
            assert str(error) == "Parsing error"
        else:
            assert result.startswith(b"<?xml")


def test_unregistered_elements_convert_as_generic_nodes():
    doc = b'<x:root xmlns:x="urn:nobody"><x:item a="1"/><plain>t</plain></x:root>'
    text = Quorin2.FromBinary(Quorin2.ToBinary(doc))
    assert b"urn:nobody" in text and b"<plain>" in text


def test_large_documents_survive():
    items = b"".join(b'<item index="%d">value %d</item>' % (i, i) for i in range(20000))
    doc = b"<list>" + items + b"</list>"
    compressed = Quorin2.ToBinary(doc)
    assert len(compressed) < len(doc) // 4
    text = Quorin2.FromBinary(compressed)
    assert len(text) > 65536
    assert Quorin2.ToBinary(text) == compressed


def large_document():
    # Large enough that deflate and inflate run beside the writer and reader
    # wherever the process may use several processors.
    items = b"".join(b'<item index="%d" code="%x">value %d</item>' % (i, i * 7919, i) for i in range(60000))
    return b"<list>" + items + b"</list>"


def test_large_deflated_stream_damaged_in_the_middle_is_a_parsing_error():
    compressed = Quorin2.ToBinary(large_document())
    assert len(compressed) > 100000
    text = Quorin2.FromBinary(compressed)
    assert Quorin2.ToBinary(text) == compressed
    middle = len(compressed) // 2
    flipped = bytes(b ^ 0x5A for b in compressed[middle : middle + 16])
    for damaged in (compressed[:middle], compressed[:middle] + flipped + compressed[middle + 16 :]):
        with pytest.raises(RuntimeError, match="^Parsing error$"):
            Quorin2.FromBinary(damaged)


@pytest.mark.skipif(not hasattr(os, "sched_setaffinity"), reason="no processor affinity here")
def test_one_processor_and_several_give_the_same_bytes():
    allowed = os.sched_getaffinity(0)
    if len(allowed) < 2:
        pytest.skip("one processor: the worker never runs")
    doc = large_document()
    several = Quorin2.ToBinary(doc)
    os.sched_setaffinity(0, {min(allowed)})
    try:
        one = Quorin2.ToBinary(doc)
        text_one = Quorin2.FromBinary(one)
    finally:
        os.sched_setaffinity(0, allowed)
    assert one == several
    assert text_one == Quorin2.FromBinary(several)

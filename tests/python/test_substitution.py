"""TrMsgSubstitute and TrStrSubstitute end to end, byte for byte."""
import math
import os
import subprocess
import sys

import pytest
from hypothesis import given, settings, strategies as st

import Quorin2
from stored_bytes import (f64, i32, message, plain, plural, real, signed, string, translated_string, u32,
                          unsigned, ustr)


def test_translated_string_returns_its_text_untouched():
    assert Quorin2.TrStrSubstitute(translated_string(7, "50% %^x^% done") + b"ignored") == "50% %^x^% done"
    assert Quorin2.TrStrSubstitute(translated_string(0, "")) == ""
    assert Quorin2.TrStrSubstitute(i32(7) + b"\x13") == ""
    # The value encoding straight from the layout description: id 7, "abc".
    assert Quorin2.TrStrSubstitute(bytes.fromhex("2307 33040361 6263")) == "abc"


@pytest.mark.parametrize(
    "text",
    ["\u00e9t\u00e9", "\U0001F600", "\ufeffbom first", "lone \ud800 high", "\udc00", "nul\x00inside", "\uffff"],
)
def test_strings_come_back_unit_for_unit(text):
    assert Quorin2.TrStrSubstitute(translated_string(1, text)) == text
    assert Quorin2.TrMsgSubstitute(plain(1, text)) == text


@pytest.mark.parametrize(
    "data",
    [b"", i32(5), translated_string(5, "abcdef")[:-2], b"\x84" + b"\x00" * 8 + ustr("x")],
    ids=["empty", "no text", "cut inside the text", "id of the wrong type"],
)
def test_unreadable_translated_strings_fail(data):
    with pytest.raises(RuntimeError):
        Quorin2.TrStrSubstitute(data)


def test_plain_text_message_is_returned_unchanged():
    assert Quorin2.TrMsgSubstitute(plain(7, "no placeholder here")) == "no placeholder here"
    assert Quorin2.TrMsgSubstitute(bytes.fromhex("04 2307 33020178")) == "x"  # id 7, one letter


CASES = [
    ("%^n^% files", [("n", signed(3))], "3 files"),
    ("%^n^% of %^t^%", [("n", unsigned(4000000000)), ("t", string(9, "all"))], "4000000000 of all"),
    ("a %^missing^% b", [("n", signed(3))], "a  b"),
    ("100% sure", [("n", signed(3))], "100% sure"),
    ("%!keep!% %^n^%", [("n", signed(-3))], "%!keep!% -3"),
    ("x%^%y", [("n", signed(3))], "xy"),
    ("%^r^%", [("r", real(3.14159))], "3.14"),
    ("%^r^%", [("r", real(2.0))], "2"),
    ("%^r^%", [("r", real(1234567.891))], "1234567.89"),
    ("%^r^%", [("r", real(math.inf))], "Infinity"),
    ("%^r^%", [("r", real(math.nan))], "NaN"),
    ("%^v:pt;mm^%", [("v", real(72))], "25.4 mm"),
    ("%^v:_pt;mm^%", [("v", real(72))], "25.4"),
    ("%^v:m^%", [("v", real(1))], "1 m"),
    ("%^v:pt;in^%", [("v", signed(144))], "50.8 mm"),
    ("%^v:mm#3^%", [("v", real(1.23456))], "1.235 mm"),
    ("%^v:pt;mm#20^%", [("v", real(1))], "0.3527777777777777457 mm"),  # printf's 20 digits
    ("%^v:pt;mm#-1^%", [("v", signed(1))], "0.352778 mm"),  # negative: none given, printf's 6
    ("%^v:none^%", [("v", real(72))], "72"),
    ("%^v:parsec^%", [("v", real(1.5))], "1.5"),
    ("[%^m^%]", [("m", message(0, "%^k^%!", [("k", signed(5))]))], "[5!]"),
    ("[%^m^%]", [("m", plural(0, "one|many", [("k", signed(1))]))], "[one]"),
]


@pytest.mark.parametrize("text,params,expected", CASES)
def test_message_rendering(text, params, expected):
    # The test process runs under LC_ALL=C.UTF-8: metric, no digit grouping.
    assert Quorin2.TrMsgSubstitute(message(0, text, params)) == expected


@pytest.mark.parametrize(
    "params,expected",
    [([("n", signed(1))], "one file"), ([("n", unsigned(1))], "one file"), ([("n", signed(0))], "0 files"),
     ([("n", signed(2))], "2 files"), ([("n", real(1.0))], "1 files"), ([], "%^n^% files")],
)
def test_plural_forms(params, expected):
    assert Quorin2.TrMsgSubstitute(plural(0, "one file|%^n^% files", params)) == expected


def test_sub_messages_are_appended_without_separator():
    data = message(0, "a", [], [plain(0, "b"), message(0, "%^x^%", [("x", signed(7))])])
    assert Quorin2.TrMsgSubstitute(data) == "ab7"


@pytest.mark.parametrize(
    "data,reason",
    [
        (b"", "QVPSBinDataReader::PeekUChar: Unexpected EOF"),
        (b"\x09" + i32(0), "TranslatedMessage::fromData type check"),
        (b"\x05" + i32(0) + ustr("") + u32(1) + b"\x10\x07", "TranslatedMessage::Param::_debug not implemented"),
        (plural(0, "no bar", [("n", signed(1))]), "TranslatedMessage::substitute Error in Plural"),
        (plain(0, "abc")[:-1], r"QVPSException \(QVPSBinDataReader::ReadBytes; Out of data\)"),
    ],
)
def test_failures_carry_the_reason(data, reason):
    with pytest.raises(RuntimeError, match=reason.replace("^", "\\^")):
        Quorin2.TrMsgSubstitute(data)


def test_hostile_nesting_and_expansion_fail_cleanly():
    deep = plain(0, "leaf")
    for _ in range(5000):
        deep = message(0, "%^p^%", [("p", deep)])
    with pytest.raises(RuntimeError, match="nesting too deep"):
        Quorin2.TrMsgSubstitute(deep)
    bomb = message(0, "0123456789abcdef")
    for _ in range(64):
        bomb = message(0, "%^p^%%^p^%", [("p", bomb)])
    with pytest.raises(RuntimeError, match="Output too large"):
        Quorin2.TrMsgSubstitute(bomb)
    # One parameter repeated by every placeholder: 2^32 units from 400 kB.
    square = message(0, "%^p^%" * 2**16, [("p", string(0, "s" * 2**16))])
    with pytest.raises(RuntimeError, match="Output too large"):
        Quorin2.TrMsgSubstitute(square)


# The reader's nesting limit: messages nested this many levels around a leaf.
NESTING_LIMIT = 1000

# Renders the bytes on standard input on a thread with the stack size given,
# and prints the text or the error.
SMALL_STACK_CHILD = """
import sys, threading
import Quorin2
data = sys.stdin.buffer.read()
result = []
def render():
    try:
        result.append(Quorin2.TrMsgSubstitute(data))
    except RuntimeError as error:
        result.append("RuntimeError: %s" % error)
threading.stack_size(int(sys.argv[1]))
thread = threading.Thread(target=render)
thread.start()
thread.join()
sys.stdout.write(result[0])
"""

CHAINS = {
    "parameters": (lambda inner: message(0, "%^p^%", [("p", inner)]), lambda depth: "leaf"),
    "plural parameters": (lambda inner: plural(0, "(%^p^%)|many", [("n", signed(1)), ("p", inner)]),
                          lambda depth: "(" * depth + "leaf" + ")" * depth),
    "sub-messages": (lambda inner: message(0, "s", [], [inner]), lambda depth: "s" * depth + "leaf"),
}


@pytest.mark.parametrize("stack_kib", [32, 128, 512])
@pytest.mark.parametrize("chain", list(CHAINS))
def test_nesting_at_the_limit_renders_on_small_thread_stacks(chain, stack_kib):
    """Embedding hosts give their threads small stacks: a message nested as
    deep as the reader allows renders there, and one level more is refused.
    32 KiB is the least threading.stack_size takes, and holds the
    interpreter's own frames as well, in the sanitizer build too. In a child
    interpreter, so that running out of stack fails this test only."""
    wrap, rendered = CHAINS[chain]
    data = message(0, "leaf")  # a level of its own, where a parameter would read a plain text as a string
    for _ in range(NESTING_LIMIT):
        data = wrap(data)
    for stored, expected in [(data, rendered(NESTING_LIMIT)),
                             (wrap(data), "RuntimeError: Exception: TranslatedMessage::fromData nesting too deep")]:
        child = subprocess.run([sys.executable, "-c", SMALL_STACK_CHILD, str(stack_kib * 1024)], input=stored,
                               capture_output=True, timeout=300)
        assert child.returncode == 0, child.stderr.decode(errors="replace")[-2000:]
        assert child.stdout.decode() == expected


def test_outputs_no_larger_than_their_input_are_never_refused():
    text = "abcdefgh" * 2**21 + "!"  # 2^24 + 1 units
    assert Quorin2.TrMsgSubstitute(plain(0, text)) == text
    half = "h" * 2**23
    assert Quorin2.TrMsgSubstitute(message(0, half, [], [plain(0, half + "s")])) == half + half + "s"


def reference_placeholders(text, params):
    """The placeholder rules applied literally: remove each placeholder, insert
    the first parameter of its name and go on scanning behind the insertion."""
    if not params or ("%^" not in text and "%!" not in text):
        return text
    out, pos = text, 0
    while (pos := out.find("%", pos)) >= 0:
        close = -1
        if out[pos + 1:pos + 2] == "^":
            close = out.find("%", pos + 2)
            if close >= 0 and out[close - 1] != "^":
                close = -1
        if close < 0:
            pos += 1
            continue
        name = out[pos + 2:close - 1].split(":", 1)[0]
        out = out[:pos] + out[close + 1:]
        rendered = next((value for key, value in params if key == name), None)
        if rendered is not None:
            out = out[:pos] + rendered + out[pos:]
            pos += len(rendered)
    return out


@settings(max_examples=500, deadline=None)
@given(st.text(st.sampled_from("%^!:ab"), max_size=40),
       st.lists(st.tuples(st.sampled_from(["a", "b", "", "a:b"]),
                          st.integers(-99, 99) | st.text(st.sampled_from("%^ab"), max_size=6)), max_size=4))
def test_placeholders_follow_the_literal_rules(text, params):
    stored = [(name, signed(value) if isinstance(value, int) else string(0, value)) for name, value in params]
    rendered = [(name, str(value)) for name, value in params]
    assert Quorin2.TrMsgSubstitute(message(0, text, stored)) == reference_placeholders(text, rendered)

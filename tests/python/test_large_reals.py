"""Reals whose whole part is 2^53 or more, given with a fraction: read as the nearest double."""
import math
import re
from fractions import Fraction

import pytest
from hypothesis import assume, given, settings, strategies as st

import Quorin2


def width_doc(value):
    return f'<RMD:PropertySet xmlns:RMD="ResultMetadata.xsd" ID="p" Width="{value}"/>'.encode()


def written(text, attribute):
    return re.search(rb' ' + attribute + rb'="([^"]*)"', text).group(1).decode()


@pytest.mark.parametrize("value,expected", [
    # Halfway between two doubles with its whole part alone: the fraction decides.
    ("9007199254740993.5", "9007199254740994"),
    ("18014398509481986.5", "18014398509481988"),
    ("-9223372036854776832.5", "-9223372036854777856"),
    ("18446744073709553664.000000000000000000001", "18446744073709555712"),
    # An exact tie stays with the even neighbour.
    ("9007199254740993.000", "9007199254740992"),
])
def test_a_large_whole_part_and_its_fraction_are_rounded_once(value, expected):
    assert written(Quorin2.FromBinary(Quorin2.ToBinary(width_doc(value))), b"Width") == expected
    assert int(expected) == int(float(value))


def test_lists_and_pairs_read_large_numbers_alike():
    values = "9007199254740993.5 18014398509481986.5"
    expected = "9007199254740994 18014398509481988"
    droplets = Quorin2.FromBinary(Quorin2.ToBinary(
        f'<procres:DropletInfo xmlns:procres="procres" ColorName="c" DropletList="{values}"/>'.encode()))
    assert written(droplets, b"DropletList") == expected
    pair = Quorin2.FromBinary(Quorin2.ToBinary(
        f'<RMD:PropertySet xmlns:RMD="ResultMetadata.xsd" ID="p" Resolution="{values}"/>'.encode()))
    assert written(pair, b"Resolution") == expected


@st.composite
def halfway_points(draw):
    """A whole number halfway between two neighbouring doubles of 2^53 and above, or next to one."""
    low = draw(st.floats(min_value=2.0 ** 53, max_value=1.7e308))
    high = math.nextafter(low, math.inf)
    return int((Fraction(low) + Fraction(high)) / 2) + draw(st.sampled_from([-1, 0, 0, 1]))


WHOLE_PARTS = st.one_of(halfway_points(), st.integers(2 ** 53, 2 ** 66), st.integers(2 ** 53, 10 ** 308))
FRACTIONS = st.one_of(st.just(""), st.text("0", min_size=1, max_size=30), st.text("0123456789", max_size=40))


@settings(max_examples=500, deadline=None)
@given(WHOLE_PARTS, FRACTIONS, st.booleans())
def test_any_large_whole_part_with_a_fraction_reads_as_the_nearest_double(whole, fraction, negative):
    value = ("-" if negative else "") + str(whole) + ("." + fraction if fraction else "")
    nearest = float(value)
    assume(math.isfinite(nearest))
    binary = Quorin2.ToBinary(width_doc(value))
    text = Quorin2.FromBinary(binary)
    # Every digit of a whole double is written: the text is the exact value.
    assert int(written(text, b"Width")) == int(nearest)
    assert Quorin2.ToBinary(text) == binary

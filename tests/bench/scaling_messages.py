"""Scaling of message rendering: for each entry point and input shape, the time
at 1x, 4x and 16x input size and the ratio time(16x)/time(1x). Linear work
gives about 16, quadratic about 256. It measures and prints; a loaded machine
makes the ratios noisy, so nothing here fails. Shapes that only copy text run
from cache at 1x and from memory at 16x, which alone puts them at 20-40 (a
plain copy of the same bytes in Python scales alike).

Run with the module importable, e.g.
    PYTHONPATH=build/tests/module python3 tests/bench/scaling_messages.py
"""
import importlib.util
import pathlib
import sys
import time

import Quorin2

_here = pathlib.Path(__file__).resolve().parent
_spec = importlib.util.spec_from_file_location("stored_bytes", _here.parent / "python" / "stored_bytes.py")
sb = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(sb)


def plain_text(n):
    return Quorin2.TrMsgSubstitute, sb.plain(0, "abcdefgh" * (2 * n))


def translated_string(n):
    return Quorin2.TrStrSubstitute, sb.translated_string(0, "abc %^x^% " * (2 * n))


def unmatched_placeholders(n):
    return Quorin2.TrMsgSubstitute, sb.message(0, "%^x^%" * n, [("y", sb.signed(1))])


def matching_placeholders(n):
    return Quorin2.TrMsgSubstitute, sb.message(0, "%^y^%" * n, [("y", sb.signed(1))])


def params_times_placeholders(n):
    # Every placeholder names a different parameter, the last ones first.
    count = n // 4
    params = [("p%d" % i, sb.signed(i)) for i in range(count)]
    text = "".join("%%^p%d^%%" % i for i in reversed(range(count)))
    return Quorin2.TrMsgSubstitute, sb.message(0, text, params)


def repeated_names(n):
    # Equal names: the first one wins, so the lookup must not take the last.
    count = n // 4
    params = [("p", sb.signed(i)) for i in range(count)]
    return Quorin2.TrMsgSubstitute, sb.message(0, "%^p^%" * count, params)


def unit_conversions(n):
    count = n // 4
    return Quorin2.TrMsgSubstitute, sb.message(0, "%^v:pt;mm#20^% " * count, [("v", sb.real(1.0))])


def nested_placeholders(n):
    # A chain of messages, each holding the next as its parameter, with a
    # long text at the bottom: the leaf text must not be copied per level.
    depth = n // 200
    data = sb.message(0, "leaf " + "y" * (32 * n))
    for _ in range(depth):
        data = sb.message(0, "[%^p^%]", [("p", data)])
    return Quorin2.TrMsgSubstitute, data


def nested_sub_messages(n):
    # A chain of sub-messages, each level with some text of its own.
    depth = n // 200
    data = sb.plain(0, "z" * 100)
    for _ in range(depth):
        data = sb.message(0, "level text " * 200, [], [data])
    return Quorin2.TrMsgSubstitute, data


def many_sub_messages(n):
    return Quorin2.TrMsgSubstitute, sb.message(0, "head", [], [sb.plain(0, "sub ")] * n)


def plural_forms(n):
    count = n // 4
    forms = [("f%d" % i, sb.plural(0, "one|%^k^% many", [("k", sb.signed(2))])) for i in range(count)]
    text = "".join("%%^f%d^%% " % i for i in range(count))
    return Quorin2.TrMsgSubstitute, sb.plural(0, "none|" + text, [("n", sb.signed(2))] + forms)


SHAPES = [
    ("TrMsgSubstitute plain long text", plain_text),
    ("TrStrSubstitute long text", translated_string),
    ("TrMsgSubstitute unmatched placeholders", unmatched_placeholders),
    ("TrMsgSubstitute matching placeholders", matching_placeholders),
    ("TrMsgSubstitute parameters x placeholders", params_times_placeholders),
    ("TrMsgSubstitute repeated parameter names", repeated_names),
    ("TrMsgSubstitute unit conversions", unit_conversions),
    ("TrMsgSubstitute nested placeholders", nested_placeholders),
    ("TrMsgSubstitute nested sub-messages", nested_sub_messages),
    ("TrMsgSubstitute many sub-messages", many_sub_messages),
    ("TrMsgSubstitute plural forms", plural_forms),
]

BASE = 12000  # placeholders (or comparable units) at 1x


def best_time(function, data, repeats):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        function(data)
        best = min(best, time.perf_counter() - start)
    return best


def main():
    print("message rendering scaling (time(16x)/time(1x); linear is about 16)")
    print("%-44s %10s %10s %10s %8s" % ("entry point and shape", "1x ms", "4x ms", "16x ms", "16x/1x"))
    for name, build in SHAPES:
        times = []
        for factor in (1, 4, 16):
            function, data = build(BASE * factor)
            times.append(best_time(function, data, 5))
        ratio = times[2] / times[0] if times[0] > 0 else float("inf")
        print("%-44s %10.2f %10.2f %10.2f %8.1f" % (name, *(t * 1000 for t in times), ratio))
    sys.stdout.flush()


if __name__ == "__main__":
    main()

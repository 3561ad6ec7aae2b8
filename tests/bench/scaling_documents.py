#!/usr/bin/env python3
"""How document conversion time grows with the input.

For each shape of document, generated at 1x, 4x and 16x size, prints
time(16x) / time(1x) for every entry point: ToBinary and FromBinary of the
XML text, and of the compressed and plain binary forms. Linear growth reads
about 16 (less where a fixed cost per call still shows at 1x); a path that
re-scans or shifts its input per item reads far above it. Then, for hostile
documents of about 20 MB, prints the time to refuse them over the time to
convert an ordinary document of that size. The script measures and prints;
it never fails on a loaded machine.

Run with the module importable (PYTHONPATH pointing at a build, or installed).
"""
import base64
import sys
import time
import zlib

import Quorin2

ZIP_HEADER = b"VESKQUORINZIP\x02\x00"
PLAIN_HEADER = b"VESKQUORIN\x02\x00"


def document(body, root="r", attributes=""):
    return f'<?xml version="1.0" encoding="UTF-8"?><{root}{attributes}>{body}</{root}>'.encode()


def siblings(n):
    return document("".join(f'<c a="{i}">t{i}</c>' for i in range(n)))


def attributes(n):
    return document("", attributes="".join(f' a{i}="v{i}"' for i in range(n)))


def namespace_declarations(n):
    declarations = "".join(f' xmlns:p{i}="http://example.com/ns/{i}"' for i in range(n))
    return document("".join(f'<p{i}:c p{i}:a="1"/>' for i in range(n)), attributes=declarations)


def prefixed_attributes(n):
    declarations = "".join(f' xmlns:p{i}="http://example.com/pa/{i}"' for i in range(n))
    return document("", attributes=declarations + "".join(f' p{i}:a="{i}"' for i in range(n)))


def default_namespaces(n):
    return document("".join(f'<c xmlns="http://example.com/d/{i}"><e/></c>' for i in range(n)))


def long_names(n):
    name = "n" * n
    return document(f'<{name} {name}a="1" b{name}="2"/>')


def deep_nesting(n):
    # Depth grows with n up to the allowed 256 (the root included); the number of chains is fixed.
    depth = max(1, n * 255 // 4096)
    chain = "<e>" * depth + "x" + "</e>" * depth
    return document(chain * 64)


def distinct_names(n):
    return document("".join(f'<e{i} a{i}="1"/>' for i in range(n)))


def escapes_in_text(n):
    return document("&amp;&lt;&gt;&quot;&#x4E2D;" * n)


def escapes_in_attribute(n):
    return document("", attributes=f' a="{"&amp;&lt;&quot;&#9;&#10;" * n}"')


def long_text(n):
    return document("word " * n)


def long_attribute(n):
    return document("", attributes=f' a="{"word " * n}"')


def non_ascii_text(n):
    value = "\u00df\u0436" * n
    return document("\u00e9t\u00e9 \u4e2d\u6587 \U0001F600 " * n, attributes=f' a="{value}"')


def mixed_text(n):
    return document("text <c/>" * n)


def entity_references(n):
    # Within the parser's count of entity expansions at 16x.
    return f'<!DOCTYPE r [<!ENTITY e "abc">]><r>{"&e;" * n}</r>'.encode()


def base64_value(n):
    data = bytes(range(256)) * (n // 256 + 1)
    encoded = base64.b64encode(data[:n]).decode()
    return f'<ParamValue_Binary xmlns="file:///Vexar.xsd" value="{n} {encoded}"/>'.encode()


def number_list(n):
    numbers = " ".join(f"{i * 0.25:g}" for i in range(n))
    return (f'<ColorSplitterCurve xmlns="file:///cs" ColorSrc="c" Name="n" Side="Front" Stimuli="{numbers}" '
            f'Measured="{numbers}" TransferColorSplitterCurve="1"/>').encode()


def long_uri(n):
    uri = "http://example.com/" + "segment/" * n
    return (f'<CategoryPackage xmlns="file:///CategoryPackage.xsd" IconName="{uri}" '
            f'DisplayNameSingular="s" DisplayNamePlural="p"/>').encode()


def dotted_uri(n):
    uri = "http://example.com/" + "a/b/../%41%20/./" * n + "end?q=%7E#f"
    return (f'<CategoryPackage xmlns="file:///CategoryPackage.xsd" IconName="{uri}" '
            f'DisplayNameSingular="s" DisplayNamePlural="p"/>').encode()


def rebound_prefix(n):
    return document("".join(f'<p:c xmlns:p="http://example.com/rb/{i % 50}" p:a="1"/>' for i in range(n)))


def line_breaks(n):
    return document("line\r\n\t" * n, attributes=f' a="{"x&#13;&#10;" * n}"')


def long_namespace_name(n):
    return document('<p:c p:a="1"/>', attributes=f' xmlns:p="http://example.com/{"x" * n}"')


def large_tag(n):
    return "<a" + "".join(f' a{i}="{i}"' for i in range(n)) + "/>"


def large_tag_then_attributed_tags(n):
    return document(large_tag(n) + '<b c="1"/>' * n)


def declared_attributes(n, tags=None):
    declarations = "".join(f"d{i} CDATA #IMPLIED " for i in range(n))
    return f'<!DOCTYPE r [<!ATTLIST b {declarations}>]><r>{"<b/>" * (tags or n)}</r>'.encode()


# Shape, generator and its 1x size parameter (chosen so 16x stays well
# under a second).
SHAPES = [
    ("many siblings", siblings, 1500),
    ("many attributes", attributes, 1500),
    ("namespace declarations", namespace_declarations, 500),
    ("prefixed attributes", prefixed_attributes, 400),
    ("default namespaces", default_namespaces, 500),
    ("long names", long_names, 8000),
    ("deep nesting", deep_nesting, 256),
    ("distinct names", distinct_names, 1000),
    ("escapes in text", escapes_in_text, 1500),
    ("escapes in attribute", escapes_in_attribute, 1500),
    ("long text", long_text, 8000),
    ("long attribute", long_attribute, 8000),
    ("non-ASCII text", non_ascii_text, 2000),
    ("mixed text", mixed_text, 2000),
    ("entity references", entity_references, 500),
    ("Base64 value", base64_value, 30000),
    ("number list", number_list, 3000),
    ("long URI", long_uri, 4000),
    ("dotted URI", dotted_uri, 2000),
    ("rebound prefix", rebound_prefix, 1000),
    ("line breaks", line_breaks, 2000),
    ("long namespace name", long_namespace_name, 30000),
    ("large tag, attributed", large_tag_then_attributed_tags, 1000),
    ("declared attributes", declared_attributes, 250),
]

# The parser's work on each small tag grows with the large tag or the
# declaration, up to the document's allowance for such work (a floor of about
# a third of a second plus a multiple of its size): these stay under the
# floor at 16x, so their ratios show that quadratic part, and are kept out of
# the largest ratio. Past the allowance the call fails, as REFUSED shows.
BOUNDED = {"large tag, attributed", "declared attributes"}

# About 20 MB each; the parser would work on them for minutes. Each must be
# refused in about the time an ordinary document of that size converts in.
REFUSED = [
    ("large tag, attributed", lambda: document(large_tag(120000) + '<b c="1"/>' * 1870000)),
    ("middle tag, attributed", lambda: document(large_tag(15000) + '<b c="1"/>' * 2000000)),
    ("declared attributes", lambda: declared_attributes(20000, 5000000)),
]


def seconds(function, data):
    """Best time of one call, repeated until a sample lasts long enough."""
    repeat = 1
    while True:
        start = time.perf_counter()
        for _ in range(repeat):
            function(data)
        elapsed = time.perf_counter() - start
        if elapsed >= 0.01 or repeat >= 1 << 12:
            break
        repeat *= 4
    best = elapsed / repeat
    for _ in range(2):
        start = time.perf_counter()
        for _ in range(repeat):
            function(data)
        best = min(best, (time.perf_counter() - start) / repeat)
    return best


def forms(text):
    compressed = Quorin2.ToBinary(text)
    plain = PLAIN_HEADER + zlib.decompress(compressed[len(ZIP_HEADER):])
    return {"text": text, "compressed": compressed, "plain": plain}


ENTRIES = [
    ("ToBinary(text)", Quorin2.ToBinary, "text"),
    ("FromBinary(text)", Quorin2.FromBinary, "text"),
    ("ToBinary(zip)", Quorin2.ToBinary, "compressed"),
    ("FromBinary(zip)", Quorin2.FromBinary, "compressed"),
    ("FromBinary(plain)", Quorin2.FromBinary, "plain"),
]


def main():
    only = sys.argv[1:]
    print("time(16x)/time(1x) per entry point; linear is about 16. 4x/1x: the largest such ratio at 4x;")
    print("text out: size of the written text at 16x over 1x.")
    print(f"{'shape':24}{'1x bytes':>10}" + "".join(f"{name:>19}" for name, _, _ in ENTRIES)
          + f"{'4x/1x':>8}{'text out':>10}")
    worst = 0.0
    for shape, generate, n in SHAPES:
        if only and shape not in only:
            continue
        try:
            inputs = {factor: forms(generate(n * factor)) for factor in (1, 4, 16)}
            ratios = []
            quarter = []
            for _, function, form in ENTRIES:
                times = {factor: seconds(function, inputs[factor][form]) for factor in (1, 4, 16)}
                ratios.append(times[16] / times[1])
                quarter.append(times[4] / times[1])
            # Growth of the written text, which bounds what linear time
            # means for FromBinary (indentation grows with depth, for one).
            written = len(Quorin2.FromBinary(inputs[16]["text"])) / len(Quorin2.FromBinary(inputs[1]["text"]))
        except RuntimeError as error:
            print(f"{shape:24}not converted: {error}", flush=True)
            continue
        if shape not in BOUNDED:
            worst = max(worst, *ratios)
        print(f"{shape:24}{len(inputs[1]['text']):>10}" + "".join(f"{r:>19.1f}" for r in ratios)
              + f"{max(quarter):>8.1f}{written:>10.1f}", flush=True)
    print(f"largest ratio {worst:.1f} (shapes bounded by the allowance for tag work aside)")
    if not only:
        refusals()


def refusals():
    ordinary = document('<b c="1"/>' * 2000000)
    start = time.perf_counter()
    Quorin2.ToBinary(ordinary)
    baseline = time.perf_counter() - start
    print(f"\nrefused documents: time to refuse / time to convert {len(ordinary) >> 20} MB of small tags "
          f"({baseline:.2f} s)")
    for shape, generate in REFUSED:
        data = generate()
        start = time.perf_counter()
        try:
            Quorin2.ToBinary(data)
            outcome = "converted"
        except RuntimeError:
            outcome = "refused"
        elapsed = time.perf_counter() - start
        print(f"{shape:24}{len(data) >> 20:>7} MB{elapsed / baseline:>8.2f}  {outcome}", flush=True)


if __name__ == "__main__":
    main()

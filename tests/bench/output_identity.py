"""Digests of every conversion the module makes of the project's documents, so
that a change meant only for speed can be shown to leave every output byte as
it was: run it before and after, and compare the two files.

Each document is fed as it is, as the compressed binary ToBinary makes of it,
and as the plain binary form of that; each of these goes through ToBinary and
FromBinary (six directions). A refusal is recorded with its message.

Usage: python3 tests/bench/output_identity.py OUT.txt [more documents ...]
"""

import glob
import hashlib
import os
import sys
import zlib

import Quorin2

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PLAIN_HEADER = b"VESKQUORIN\x02\x00"
ZIP_HEADER = b"VESKQUORINZIP\x02\x00"


def documents():
    patterns = ["samples/*.xml", "*/tests/data/*", "*/tests/data/**/*", "tests/fuzz/corpus/*/*",
                "tests/fuzz/corpus/*/found/*", "tests/fuzz/regressions/*/*"]
    paths = sorted({p for pattern in patterns for p in glob.glob(os.path.join(ROOT, pattern), recursive=True)
                    if os.path.isfile(p)})
    paths += ["/usr/share/mime/packages/freedesktop.org.xml"] + sorted(glob.glob("/usr/share/xml/iso-codes/*.xml"))
    # The zlib worker's fuzz inputs are no documents: a header of choices and
    # a pattern.
    for path in [p for p in paths + sys.argv[2:] if "/flate_worker/" not in p]:
        with open(path, "rb") as handle:
            data = handle.read()
        yield os.path.relpath(path, ROOT) if path.startswith(ROOT) else path, data
        # The binary fuzz inputs carry their form in the first byte.
        if "/binary/" in path and data:
            mode, body = data[0] & 3, data[1:]
            form = [body, PLAIN_HEADER + body, ZIP_HEADER + zlib.compress(body, 6), ZIP_HEADER + body][mode]
            yield os.path.relpath(path, ROOT) + "#fed", form
    yield "generated-10000", generated(10_000)


def generated(items):
    return ('<root xmlns="urn:x" xmlns:p="urn:p">' + "".join(
        f'<item id="{i}" p:kind="k{i % 7}" name="name number {i}"><value>{i * 3.25}</value>'
        f"<p:note>text &amp; more {i}</p:note></item>" for i in range(items)) + "</root>").encode()


def digest(function, data):
    try:
        return hashlib.sha256(function(data)).hexdigest()[:24]
    except Exception as error:  # noqa: BLE001 - the refusal itself is the output
        return f"{type(error).__name__}: {error}"


def main():
    lines = []
    for name, data in documents():
        forms = [("as-is", data)]
        try:
            compressed = Quorin2.ToBinary(data)
            forms += [("compressed", compressed),
                      ("plain", PLAIN_HEADER + zlib.decompress(compressed[len(ZIP_HEADER):]))]
        except Exception:  # noqa: BLE001 - no document: only the as-is form
            pass
        for form, bytes_ in forms:
            for function in (Quorin2.ToBinary, Quorin2.FromBinary):
                lines.append(f"{name} {form} {function.__name__} {digest(function, bytes_)}")
    with open(sys.argv[1], "w") as handle:
        handle.write("\n".join(lines) + "\n")
    print(f"{len(lines)} conversions written to {sys.argv[1]}")


if __name__ == "__main__":
    main()

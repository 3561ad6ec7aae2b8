"""A large conversion gives its memory back once its result is dropped.

A service converts many documents in one process; after a large one, what
the conversion took must not stay resident. Measured in a child process of
its own that has converted a small document first, as a service has, from
the resident size the kernel reports: kept is the growth that stays once the
result is gone, taken the growth at the peak of the call.

A root with very many children makes lists as large as the document (its
child list, the parser's, the writers' work lists): once the heap's
allocator has mapped and freed one such block, it serves the blocks after it
from the heap and keeps their memory once they are freed.
"""
import importlib.util
import os
import subprocess
import sys
from pathlib import Path

import pytest

import Quorin2

pytestmark = [
    pytest.mark.skipif(not os.path.exists("/proc/self/status"), reason="resident size read from /proc"),
    pytest.mark.skipif("asan" in os.environ.get("LD_PRELOAD", ""),
                       reason="the sanitizer holds freed memory back on purpose"),
]

ITEMS = 100_000
CHILDREN = 2_000_000
KEPT_AT_MOST = 12 << 20

CHILD = r"""
import sys, Quorin2

def status(field):
    with open("/proc/self/status") as lines:
        for line in lines:
            if line.startswith(field):
                return int(line.split()[1]) * 1024

direction, earlier, large = sys.argv[1:4]
with open(earlier, "rb") as handle:
    getattr(Quorin2, direction)(handle.read())
with open(large, "rb") as handle:
    data = handle.read()
before = status("VmRSS:")
result = getattr(Quorin2, direction)(data)
taken = status("VmHWM:") - before
del result
print(status("VmRSS:") - before, taken)
"""


def generated_document():
    """The generator of the speed benchmark's document."""
    path = Path(__file__).resolve().parents[1] / "bench" / "speed_vs_lxml.py"
    spec = importlib.util.spec_from_file_location("speed_vs_lxml", path)
    bench = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(bench)
    return bench.generated


def flat_document(children):
    return b'<root xmlns="urn:x">' + b"<a/>" * children + b"</root>"


@pytest.fixture(scope="module")
def documents(tmp_path_factory):
    directory = tmp_path_factory.mktemp("documents")
    generated = generated_document()
    paths = {}
    for shape, earlier, large in (("items", generated(ITEMS // 10), generated(ITEMS)),
                                  ("flat", flat_document(CHILDREN // 100), flat_document(CHILDREN))):
        for size, text in (("earlier", earlier), ("large", large)):
            for form, data in (("text", text), ("deflated", Quorin2.ToBinary(text))):
                paths[shape, size, form] = directory / f"{shape}.{size}.{form}"
                paths[shape, size, form].write_bytes(data)
    return paths


@pytest.mark.parametrize("shape", ["items", "flat"])
@pytest.mark.parametrize("direction, form", [
    ("ToBinary", "text"),
    ("FromBinary", "text"),
    ("FromBinary", "deflated"),
])
def test_memory_of_a_large_conversion_goes_back(documents, shape, direction, form):
    result = subprocess.run(
        [sys.executable, "-c", CHILD, direction, str(documents[shape, "earlier", form]),
         str(documents[shape, "large", form])],
        check=True, capture_output=True, text=True)
    kept, taken = (int(x) for x in result.stdout.split())
    # The tree alone is most of what the call takes; what stays is the
    # allocator's slack and the pool's few kept blocks (8 MiB), whatever the
    # size and shape of the document.
    assert kept < min(taken / 3, KEPT_AT_MOST), f"kept {kept / 2**20:.1f} MiB of {taken / 2**20:.1f} MiB taken"

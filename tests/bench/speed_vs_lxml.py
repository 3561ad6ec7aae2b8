"""Speed and memory of ToBinary and FromBinary, measured against lxml and zlib
in one process, so that a loaded machine shifts both sides alike.

Prints, and never fails:
  - ToBinary / (lxml parse + serialize + zlib level 5 of the text)   goal <= 0.7
  - FromBinary / (lxml parse + serialize of the text)               goal <= 0.35
  on the two real documents, medians;
  - per-byte time on a generated document of 1.2, 16 and 63 MB,     goal: 63 MB
    within 1.3 x 1.2 MB;
  - peak memory per byte (growth of the peak resident size in a fresh process that has
    already read its input): ToBinary per input byte (goal <= 4),
    FromBinary per output byte (goal <= 3); beside it the resident memory the
    same process keeps once the result is dropped (goal <= 40 MB).

QUORIN_BENCH_QUICK=1 (or CI=true) runs fewer repetitions (one on the largest
document).
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time
import zlib

import Quorin2

try:
    from lxml import etree
except ImportError:  # the benchmark extra is not installed
    etree = None

QUICK = os.environ.get("QUORIN_BENCH_QUICK") == "1" or os.environ.get("CI") == "true"
REPEATS = 3 if QUICK else 7
REAL_FILES = [
    "/usr/share/mime/packages/freedesktop.org.xml",
    "/usr/share/xml/iso-codes/iso_639-3.xml",
]
SIZES = [10_000, 128_000, 500_000]


def generated(items):
    parts = ['<root xmlns="urn:x" xmlns:p="urn:p">']
    for i in range(items):
        parts.append(
            f'<item id="{i}" p:kind="k{i % 7}" name="name number {i}"><value>{i * 3.25}</value>'
            f"<p:note>text &amp; more {i}</p:note></item>"
        )
    parts.append("</root>")
    return "".join(parts).encode()


def median_time(function, argument, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        function(argument)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def lxml_round_trip(text):
    return etree.tostring(etree.fromstring(text))


def lxml_round_trip_deflated(text):
    return zlib.compress(etree.tostring(etree.fromstring(text)), 5)


def compare_with_lxml(path):
    with open(path, "rb") as handle:
        text = handle.read()
    binary = Quorin2.ToBinary(text)
    # Interleaved, so that a burst of load from elsewhere hits both sides.
    to_ours, to_theirs, from_ours, from_theirs = [], [], [], []
    for _ in range(REPEATS):
        to_ours.append(median_time(Quorin2.ToBinary, text, 1))
        to_theirs.append(median_time(lxml_round_trip_deflated, text, 1))
        from_ours.append(median_time(Quorin2.FromBinary, binary, 1))
        from_theirs.append(median_time(lxml_round_trip, text, 1))
    name = os.path.basename(path)
    to_ratio = statistics.median(to_ours) / statistics.median(to_theirs)
    from_ratio = statistics.median(from_ours) / statistics.median(from_theirs)
    print(f"  {name:28} {len(text) / 1e6:6.2f} MB  ToBinary/lxml+zlib5 {to_ratio:5.2f} (goal 0.7)"
          f"  FromBinary/lxml {from_ratio:5.2f} (goal 0.35)")


# The child's peak resident size in bytes, and the resident size kept once the
# result is dropped. ru_maxrss carries over the peak of the process image that
# started the child (here: this large benchmark), so the kernel's high-water
# mark of the child's own memory is read where it exists.
MEMORY_CHILD = """
import resource, sys, Quorin2
def status(field):
    try:
        with open("/proc/self/status") as lines:
            for line in lines:
                if line.startswith(field):
                    return int(line.split()[1]) * 1024
    except OSError:
        pass
    return None
def peak():
    return status("VmHWM:") or resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
direction, path = sys.argv[1], sys.argv[2]
with open(path, "rb") as handle:
    data = handle.read()
before = peak()
resident = status("VmRSS:")
out = getattr(Quorin2, direction)(data)
after = peak()
size = len(out)
del out
kept = status("VmRSS:") - resident if resident is not None else -1
print(len(data), size, after - before, kept)
"""


def peak_memory(direction, path):
    """Peak growth per byte (input bytes for ToBinary, output bytes for
    FromBinary), and the bytes kept resident after the call (-1: unknown)."""
    result = subprocess.run([sys.executable, "-c", MEMORY_CHILD, direction, path],
                            check=True, capture_output=True, text=True)
    inputs, outputs, grown, kept = (int(x) for x in result.stdout.split())
    return grown / (inputs if direction == "ToBinary" else outputs), kept


def kept_text(kept):
    return "n/a" if kept < 0 else f"{kept / 1e6:5.1f} MB"


def per_byte_times(directory):
    print("  generated document (per-byte time, ns per text byte; ratio to the smallest)")
    first = None
    for items in SIZES:
        text = generated(items)
        binary = Quorin2.ToBinary(text)
        repeats = REPEATS if len(text) < 20e6 else 1 if QUICK else 3
        to_ns = median_time(Quorin2.ToBinary, text, repeats) / len(text) * 1e9
        from_ns = median_time(Quorin2.FromBinary, binary, repeats) / len(text) * 1e9
        if first is None:
            first = (to_ns, from_ns)
        print(f"  {items:8} items {len(text) / 1e6:6.1f} MB  ToBinary {to_ns:6.1f} ({to_ns / first[0]:4.2f})"
              f"  FromBinary {from_ns:6.1f} ({from_ns / first[1]:4.2f})  (goal <= 1.3 at 63 MB)")
    # The loop ended on the largest document: its forms go to files for the
    # memory children.
    text_path = os.path.join(directory, "generated.xml")
    binary_path = os.path.join(directory, "generated.bin")
    with open(text_path, "wb") as handle:
        handle.write(text)
    with open(binary_path, "wb") as handle:
        handle.write(binary)
    del text, binary
    to_peak, to_kept = peak_memory("ToBinary", text_path)
    from_peak, from_kept = peak_memory("FromBinary", binary_path)
    print(f"  memory, {SIZES[-1]} items (growth at the peak; resident size kept once the result is dropped)")
    print(f"    ToBinary   {to_peak:4.2f} bytes per input byte (goal 4)   kept {kept_text(to_kept)} (goal 40)")
    print(f"    FromBinary {from_peak:4.2f} bytes per output byte (goal 3)  kept {kept_text(from_kept)} (goal 40)")


def main():
    print(f"Quorin2 speed and memory ({'quick' if QUICK else f'medians of {REPEATS}'})")
    if etree is None:
        print("  lxml is not installed (benchmark extra): comparisons left out")
    else:
        for path in REAL_FILES:
            if os.path.exists(path):
                compare_with_lxml(path)
            else:
                print(f"  {path}: not present")
    with tempfile.TemporaryDirectory() as directory:
        per_byte_times(directory)


if __name__ == "__main__":
    main()

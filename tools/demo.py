"""Converts a sample document to the compressed binary form and back, printing the sizes."""
import pathlib
import sys

import Quorin2

here = pathlib.Path(__file__).resolve().parent.parent
sample = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else here / "samples" / "sample.xml"
text = sample.read_bytes()
binary = Quorin2.ToBinary(text)
back = Quorin2.FromBinary(binary)
print(f"{sample.name}: XML text {len(text)} bytes -> compressed binary {len(binary)} bytes "
      f"-> XML text {len(back)} bytes")
# The text written back describes the same document: it converts to the same binary.
if Quorin2.ToBinary(back) != binary:
    sys.exit("round trip changed the document")
print("round trip: identical binary")

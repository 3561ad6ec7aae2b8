"""Converts a sample document to the compressed binary form and back, printing the sizes."""
import pathlib
import sys

import Quorin2

sample = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "samples" / "sample.xml")
text = sample.read_bytes()
binary = Quorin2.ToBinary(text)
back = Quorin2.FromBinary(binary)
print(f"{sample.name}: XML text {len(text)} bytes -> compressed binary {len(binary)} bytes -> XML text {len(back)} bytes")

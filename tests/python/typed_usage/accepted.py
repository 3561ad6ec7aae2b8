"""Calls as a typed caller writes them: the type checker accepts every line."""
from collections.abc import Callable

import Quorin2

binary: bytes = Quorin2.ToBinary(b"<a/>")
text: bytes = Quorin2.FromBinary(Quorin2.ToBinary("<a/>"))
message: str = Quorin2.TrMsgSubstitute(b"\x04\x03\x13")
string: str = Quorin2.TrStrSubstitute("\x03\x13")
conversions: list[Callable[[bytes | str], bytes]] = [Quorin2.ToBinary, Quorin2.FromBinary]
substitutions: list[Callable[[bytes], str]] = [Quorin2.TrMsgSubstitute, Quorin2.TrStrSubstitute]

"""Calls the module refuses at run time: the type checker reports each marked line."""
import Quorin2

Quorin2.ToBinary(1)  # expect: arg-type
Quorin2.FromBinary(bytearray(b"<a/>"))  # expect: arg-type
Quorin2.TrMsgSubstitute(memoryview(b""))  # expect: arg-type
Quorin2.TrStrSubstitute(None)  # expect: arg-type
Quorin2.ToBinary(data=b"<a/>")  # expect: call-arg
Quorin2.FromBinary(b"<a/>", b"<b/>")  # expect: call-arg
text: str = Quorin2.FromBinary(b"<a/>")  # expect: assignment
raw: bytes = Quorin2.TrStrSubstitute(b"")  # expect: assignment
Quorin2.Convert(b"<a/>")  # expect: attr-defined

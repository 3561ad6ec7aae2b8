"""Builders of stored messages and translated strings in the typed value encoding."""
import struct


def _little(value, width):
    return (value & ((1 << (8 * width)) - 1)).to_bytes(width, "little")


def i32(v):
    """Signed 32-bit integer (type 0x03)."""
    if v == 0:
        return b"\x03"
    if -128 <= v <= 127:
        return b"\x23" + _little(v, 1)
    if -32768 <= v <= 32767:
        return b"\x43" + _little(v, 2)
    return b"\x63" + _little(v, 4)


def u32(v):
    """Unsigned 32-bit integer (type 0x02)."""
    if v == 0:
        return b"\x02"
    if v < 256:
        return b"\x22" + _little(v, 1)
    if v < 65536:
        return b"\x42" + _little(v, 2)
    return b"\x62" + _little(v, 4)


def f64(v):
    return b"\x84" + struct.pack("<d", v)


def utf16_units(text):
    """The UTF-16 code units of a str (lone surrogates kept)."""
    raw = text.encode("utf-16-le", "surrogatepass")
    return [int.from_bytes(raw[i:i + 2], "little") for i in range(0, len(raw), 2)]


def modified_utf8(text):
    """The writers' spelling of text: each UTF-16 unit on its own (a character
    past U+FFFF as two three-byte surrogates), U+0000 as C0 80."""
    if text.isascii() and "\x00" not in text:  # one byte per unit: no need to go unit by unit
        return text.encode("ascii")
    out = bytearray()
    for u in utf16_units(text):
        if 0x01 <= u <= 0x7F:
            out.append(u)
        elif u < 0x800:
            out += bytes([0xC0 | (u >> 6) & 0x1F, 0x80 | u & 0x3F])
        else:
            out += bytes([0xE0 | (u >> 12) & 0x0F, 0x80 | (u >> 6) & 0x3F, 0x80 | u & 0x3F])
    return bytes(out)


def ustr(text):
    """Unicode string (type 0x13): each UTF-16 unit in modified UTF-8."""
    if not text:
        return b"\x13"
    units = len(text) if text.isascii() else len(utf16_units(text))
    return _ustr_payload(units, modified_utf8(text))


def _ustr_payload(units, payload):
    b = len(payload)
    w = 1 if b + 4 < 256 else 2 if b + 4 < 65536 else 4
    code = {1: 0x20, 2: 0x40, 4: 0x60}[w]
    return bytes([0x13 | code]) + _little(b + w, w) + _little(units, w) + payload


def astr(text):
    data = text.encode("latin-1")
    if not data:
        return b"\x10"
    w = 1 if len(data) < 256 else 2
    return bytes([0x10 | (0x20 if w == 1 else 0x40)]) + _little(len(data), w) + data


def plain(id_, text):
    return b"\x04" + i32(id_) + ustr(text)


def message(id_, text, params=(), subs=()):
    """A message (tag 5); params are (name, encoded value) pairs, subs encoded messages."""
    body = b"\x05" + i32(id_) + ustr(text) + u32(len(params))
    body += b"".join(astr(name) + value for name, value in params)
    return body + u32(len(subs)) + b"".join(subs)


def plural(id_, text, params=()):
    body = b"\x06" + i32(id_) + ustr(text) + u32(len(params))
    return body + b"".join(astr(name) + value for name, value in params)


def signed(v):
    return b"\x01" + i32(v)


def unsigned(v):
    return b"\x02" + u32(v)


def real(v):
    return b"\x03" + f64(v)


def string(id_, text):
    return b"\x04" + i32(id_) + ustr(text)


def translated_string(id_, text):
    """The stored form TrStrSubstitute reads: no tag byte."""
    return i32(id_) + ustr(text)

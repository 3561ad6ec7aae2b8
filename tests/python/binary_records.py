"""Builders of binary XML streams record by record, for documents a writer of ours would not make."""
import zlib

from stored_bytes import ustr

PLAIN_HEADER = b"VESKQUORIN\x02\x00"
ZIP_HEADER = b"VESKQUORINZIP\x02\x00"


def standard_utf8(text):
    return text.encode("utf-8")


class AtomWriter:
    """The atom form: a first use spells the name out, later uses number it.

    spell gives the bytes of a name, standard UTF-8 unless told otherwise
    (a writer of another kind may spell a character past U+FFFF in four
    bytes or as two surrogates); a name given as bytes is spelled so. A name
    spelled anew is a first use again.
    """

    def __init__(self, spell=standard_utf8):
        self.numbers = {}
        self.spell = spell

    def __call__(self, name):
        if not name:
            return b"\x12"
        data = name if isinstance(name, bytes) else self.spell(name)
        if data in self.numbers:
            return b"\x27" + bytes([self.numbers[data]])
        self.numbers[data] = len(self.numbers)
        return b"\x32" + bytes([len(data)]) + data


def record_body(*records):
    """The records given as (tag, atoms..., encoded value or None), without a header."""
    atom = AtomWriter()
    return b"".join(bytes([tag]) + b"".join(atom(a) for a in atoms) + (value or b"")
                    for tag, *atoms, value in records)


def plain_records(*records):
    """The plain stream of records given as (tag, atoms..., encoded value or None)."""
    return PLAIN_HEADER + record_body(*records)


def binary_forms(*records):
    """The plain and the deflated stream of records given as (tag, atoms..., string or None)."""
    body = record_body(*((tag, *atoms, ustr(text) if text is not None else None) for tag, *atoms, text in records))
    return [PLAIN_HEADER + body, ZIP_HEADER + zlib.compress(body)]

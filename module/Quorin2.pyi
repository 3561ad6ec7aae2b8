# Type information for the Quorin2 extension module. Each docstring is the
# function's own, word for word; the Python suite keeps the two equal.
# A str argument must hold ASCII characters only.

def FromBinary(data: bytes | str, /) -> bytes:
    """Converts a binary xml data into a plain xml data"""

def ToBinary(data: bytes | str, /) -> bytes:
    """Converts a plain xml data into a binary xml data"""

def TrMsgSubstitute(data: bytes | str, /) -> str:
    """Substitutes a translated message"""

def TrStrSubstitute(data: bytes | str, /) -> str:
    """Substitutes a translated string"""

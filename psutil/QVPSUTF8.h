#pragma once

#include <cstdint>
#include <string>

// Modified UTF-8: every UTF-16 unit is encoded on its own (surrogates become
// three bytes each, pairs are not combined) and U+0000 is C0 80, so encoded
// text never holds a zero byte. The binary value encoding and atom names
// interned from UTF-16 text use this form.
class QVPSUTF8 {
public:
    // Bytes of the encoded form: 1 per unit 0x0001..0x007F, 2 per unit 0x0000
    // or 0x0080..0x07FF, 3 otherwise. Counted in 64 bits: 3 x n may exceed
    // 32 bits for huge inputs, and callers must check before reserving.
    static uint64_t UTF8Length(const char16_t* units, uint32_t n);

    // Encodes n units into destination, which holds at least 3 x n bytes.
    // Returns the number of bytes written.
    static uint32_t ToUTF8(const char16_t* units, uint32_t n, char* destination);

    static std::string ToUTF8String(const std::u16string& text);

    // Text that a writer spelled in standard UTF-8 has the same characters
    // as the form above, in other bytes: a character past U+FFFF is one
    // four-byte sequence there and two three-byte ones here, U+0000 a zero
    // byte there and C0 80 here; every other sequence is alike in both. So
    // that one text has one spelling (and one atom), this writes the form
    // above of such bytes into `respelled` and returns true. It returns
    // false, touching nothing, when there is nothing to respell (no byte is
    // 0x00 or 0xF0 and above, as in every ASCII name) or when the bytes
    // spell no text in either form (an overlong or cut-off sequence, a byte
    // that begins none): those are kept as they came, so they stay an atom
    // apart from the atom of whatever characters they may be read as. The
    // name check refuses them; a token value holding them is written as
    // FromUTF8 reads them where it can (C1 81 as "A"), else byte by byte.
    // The respelled form may be twice as long: a zero byte becomes two.
    static bool Respell(const char* bytes, uint32_t n, std::string& respelled);

    // Decodes B bytes into destination, which holds at least B units; the
    // result is the number of units written. Throws QVPSException code 3 for
    // a malformed sequence or a value above 0x10FFFF, code 4 when the bytes
    // end inside a sequence.
    static uint32_t FromUTF8(const char* bytes, uint32_t B, char16_t* destination);

    // As above, but the text must decode to exactly expectedUnits units
    // (code 4 otherwise); destination holds expectedUnits units.
    static uint32_t FromUTF8(const char* bytes, uint32_t B, char16_t* destination,
                             uint32_t expectedUnits);
};

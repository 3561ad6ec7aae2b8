#pragma once

// Helpers shared by the value classes and the text forms the binary reader
// gives (not part of the public interface).

#include <cstddef>
#include <cstdint>
#include <string>

class QVPSAtom;
class QV_XMLWriter;

namespace XMLPD_Support {

// The low byte of every UTF-16 unit up to the terminator. With a limit, a
// longer text is refused: traced under `owner` and the integer 0 thrown.
std::string Narrow(const char16_t* text, size_t limit, const char* owner);
std::string NarrowAll(const char16_t* text, size_t length);
// Every unit up to the terminator, however many; a null text gives "".
std::string NarrowAll(const char16_t* text);
// Each byte widened as an unsigned (Latin-1) unit.
std::u16string WidenLatin1(const std::string& bytes);
// The bytes of an atom decoded as QVPSUTF8::FromUTF8 reads them, which is
// lenient: an overlong form, or one of five or six bytes, gives the
// character it encodes (C1 81 gives "A"). An atom that does not decode even
// so (a sequence cut off or past U+10FFFF) is widened as Latin-1 instead,
// byte by byte.
std::u16string DecodeModifiedUTF8(const std::string& bytes);

// The C library's atoi, but saturating at the 32-bit limits.
int32_t Atoi(const char* text);
// A parsed number truncated toward zero, saturating (NaN gives 0).
int32_t TruncToInt(double v);

// Fixed notation, precision 6, locale independent.
std::string FormatNumber(double v);
// Joined numbers for the fixed-size forms, however long: a large value is
// written with all its digits, and the reading takes text of any length, so
// whatever is written reads back.
std::string FormatNumbers(const double* values, size_t n);
// Reads n numbers after skipping leading spaces and "[" characters.
void ParseNumbers(const std::string& text, double* out, size_t n);

void WriteRaw(QV_XMLWriter& writer, const std::string& bytes);
void WriteEscaped(QV_XMLWriter& writer, const std::u16string& text);

const QVPSAtom* InternType(const char* name);

}  // namespace XMLPD_Support

#pragma once

// Reading of the date and time text forms (not part of the public interface).

#include <cstdint>
#include <string>

#include "psio/QVPSBinDataReader.h"

namespace XMLPD_DateSupport {

// Reads numbers and single-character separators from a narrow text; never
// steps past its end.
class Reader {
public:
    explicit Reader(const std::string& text) : text(text), p(this->text.c_str()) {}
    int32_t Number();     // blanks and tabs skipped, truncated toward zero
    void Separator();     // one character of any kind
    char Peek() const { return *p; }
    void Skip() { if (*p != 0) ++p; }

private:
    std::string text;
    const char* p;
};

struct Zone {
    bool present = false;
    bool plus = false;
    int64_t offset = 0;  // seconds
};

// "yyyy-mm-dd" as a Julian day number.
uint32_t ReadDay(Reader& r);

struct Clock {
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
};

// "hh:mm:ss".
Clock ReadClock(Reader& r);

// An optional "+hh:mm" or "-hh:mm" right at the reader's position.
Zone ReadZone(Reader& r);

// hh:mm:ss of an instant in the local zone, then the standard-bias suffix.
std::string TimeText(uint32_t seconds);

// Reads a date or time value from a binary stream with the stream's getter:
// the stored number, or, where the stream holds the text form, that text parsed
// by the value's own text assignment.
template <class Value>
Value& AssignStored(Value& target, QVPSBinDataReader& reader,
                    void (QVPSBinDataReader::*get)(uint32_t&, std::u16string&))
{
    uint32_t v = target.GetValue();
    std::u16string text;
    (reader.*get)(v, text);
    if (!text.empty())
        target = text.c_str();
    else
        target.SetValue(v);
    return target;
}

}  // namespace XMLPD_DateSupport

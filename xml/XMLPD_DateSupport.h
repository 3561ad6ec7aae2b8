#pragma once

// Reading of the date and time text forms (not part of the public interface).

#include <cstdint>
#include <string>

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

// An optional "+hh:mm" or "-hh:mm" right at the reader's position.
Zone ReadZone(Reader& r);

// hh:mm:ss of an instant in the local zone, then the standard-bias suffix.
std::string TimeText(uint32_t seconds);

}  // namespace XMLPD_DateSupport

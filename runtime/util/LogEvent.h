#pragma once

#include <cstdint>
#include <string>

namespace QVS {

class Throwable;

// A runtime condition worth reporting that must not stop the work. Built on
// the producer's stack, handed to the dispatcher, then dropped.
class LogEvent {
public:
    // flags bit 0x02 adds the calling thread's description, 0x04 the listing
    // of its top-most thread group.
    LogEvent(int16_t kind, int16_t level, int32_t code, const std::u16string& category, const std::u16string& text,
             int32_t flags, const char* sourcePath, int32_t line);
    LogEvent(int16_t kind, int16_t level, int32_t code, const Throwable& exception, const std::u16string& category,
             const std::u16string& text, int32_t flags, const char* sourcePath, int32_t line);

    // category, or category ":" exceptionName when made from an exception.
    std::u16string getTitle() const;

    int16_t kind = 0;
    int16_t level = 0;
    int32_t flags = 0;
    int32_t code = 0;
    std::u16string category;
    std::u16string exceptionName;
    std::u16string text;
    std::u16string sourceFile;
    std::u16string spare;
    int32_t line = 0;
    std::u16string environment[4];
    std::u16string threadText;
    std::u16string groupText;
    uint8_t fromException = 0;
};

}  // namespace QVS

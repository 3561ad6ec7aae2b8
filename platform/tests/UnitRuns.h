#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

// Inputs for the loops over text units that take several at a time (see
// platform/VectorLoops.h, and the word-at-a-time UTF-8 loops): every length
// up to 40, around the steps of 4, 8 and 16 units and their tails, of one
// filler unit, plain and with one unit of kSpecialUnits at each position.
// Each run fills an allocation of its own to the last unit, starting at
// the allocation's start or one unit after it, so that the address
// sanitizer catches a step that reads or writes past the end.
namespace UnitRuns {

// Controls, the markup characters and their neighbours, the edges of ASCII
// and of Latin-1, units whose top bit reads as a sign, surrogates and the
// units that are no XML characters.
inline const char16_t kSpecialUnits[] = {
    0x0000, 0x0001, 0x0009, 0x000A, 0x000D, 0x001F, 0x0020, u'!',   u'"',   u'#',   u'%',   u'&',   u'\'',
    u';',   u'<',   u'=',   u'>',   u'?',   u']',   0x007E, 0x007F, 0x0080, 0x00E9, 0x00FF, 0x0100, 0x01FF,
    0x07FF, 0x0800, 0x7FFF, 0x8000, 0x8020, 0xD800, 0xDBFF, 0xDC00, 0xFFFD, 0xFFFE, 0xFFFF};

constexpr size_t kLongest = 40;

struct Run {
    std::vector<char16_t> storage;
    size_t offset;
    const char16_t* data() const { return storage.data() + offset; }
    size_t size() const { return storage.size() - offset; }
    std::u16string text() const { return std::u16string(data(), size()); }
};

// Calls check(run) for every run of every filler, up to the first failure.
template <class Check>
void ForEach(std::initializer_list<char16_t> fillers, Check&& check)
{
    for (char16_t filler : fillers)
        for (size_t offset = 0; offset < 2; ++offset)
            for (size_t n = 0; n <= kLongest; ++n) {
                Run run{std::vector<char16_t>(offset + n, filler), offset};
                check(const_cast<const Run&>(run));
                for (size_t at = 0; at < n; ++at)
                    for (char16_t special : kSpecialUnits) {
                        run.storage[offset + at] = special;
                        check(const_cast<const Run&>(run));
                        run.storage[offset + at] = filler;
                        if (::testing::Test::HasFailure())
                            return;
                    }
            }
}

// What a failure names: the units in hexadecimal.
inline std::string Describe(const Run& run)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "offset " + std::to_string(run.offset) + ":";
    for (size_t i = 0; i < run.size(); ++i) {
        const unsigned u = run.data()[i];
        out += ' ';
        for (int shift = 12; shift >= 0; shift -= 4)
            out += digits[(u >> shift) & 15];
    }
    return out;
}

}  // namespace UnitRuns

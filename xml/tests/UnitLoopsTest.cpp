#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/tests/UnitRuns.h"
#include "xml/QV_XMLEscapeScan.h"
#include "xml/XMLPD_WStringUnits.h"

// Each loop in both its forms, whichever this processor runs, on the same
// runs: the vector steps and the tails they leave must agree with one unit
// at a time, and neither may touch a unit past the end.

namespace {

template <bool Vector>
void CheckStringValueUnits(const UnitRuns::Run& run)
{
    const char16_t* units = run.data();
    const size_t n = run.size();
    const bool narrow = std::all_of(units, units + n, [](char16_t u) { return u < 0x100; });
    EXPECT_EQ(narrow, XMLPD_WStringUnits::AllNarrow<Vector>(units, n)) << UnitRuns::Describe(run);

    std::vector<unsigned char> low(n);
    for (size_t i = 0; i < n; ++i)
        low[i] = static_cast<unsigned char>(units[i]);
    std::vector<char16_t> widened(n);
    XMLPD_WStringUnits::Widen<Vector>(low.data(), n, widened.data());
    EXPECT_TRUE(std::equal(low.begin(), low.end(), widened.begin())) << UnitRuns::Describe(run);

    if (narrow) {
        std::vector<unsigned char> narrowed(n);
        XMLPD_WStringUnits::Narrow<Vector>(units, n, narrowed.data());
        EXPECT_EQ(low, narrowed) << UnitRuns::Describe(run);
    }
}

// The units the XML text writer does not copy as they are, in character
// data or in attribute values (see XMLWriter.EscapingTable).
struct UnitRange {
    char16_t first, last;
};
const UnitRange kRewritten[] = {
    {0x0000, 0x0008},  // "[0x0]" to "[0x8]"
    {0x0009, 0x0009},  // "&#x9;" in attribute values
    {0x000A, 0x000A},  // CR LF in text, "&#xA;" in attribute values
    {0x000B, 0x000C},  // "[0xb]", "[0xc]"
    {0x000D, 0x000D},  // "&#xD;" in attribute values
    {0x000E, 0x001F},  // "[0xe]" to "[0x1f]"
    {u'"', u'"'},      // "&quot;"
    {u'&', u'&'},      // "&amp;"
    {u'<', u'<'},      // "&lt;"
    {u'>', u'>'},      // "&gt;"
    {0xFFFE, 0xFFFF},  // no characters: "[0xfffe]", "[0xffff]"
};

bool Rewritten(char16_t u)
{
    for (const UnitRange& r : kRewritten)
        if (u >= r.first && u <= r.last)
            return true;
    return false;
}

template <bool Vector>
void CheckEscapeScan(const UnitRuns::Run& run)
{
    const char16_t* units = run.data();
    const unsigned n = static_cast<unsigned>(run.size());
    for (unsigned from : {0u, 1u, 2u, 3u, n}) {
        if (from > n)
            continue;
        const auto expected = static_cast<unsigned>(std::find_if(units + from, units + n, Rewritten) - units);
        EXPECT_EQ(expected, QV_XMLEscapeScan::nextEscape<Vector>(units, from, n))
            << "from " << from << ", " << UnitRuns::Describe(run);
    }
}

}  // namespace

TEST(UnitLoops, StringValuesNarrowAndWidenInBothForms)
{
    UnitRuns::ForEach({u'a', 0x00E9}, [](const UnitRuns::Run& run) {
        CheckStringValueUnits<false>(run);
        CheckStringValueUnits<true>(run);
    });
}

TEST(UnitLoops, TheWriterFindsTheNextUnitToEscapeInBothForms)
{
    // Every unit, within a first step of eight and in the tail after it.
    for (uint32_t u = 0; u <= 0xFFFF; ++u) {
        const char16_t unit = static_cast<char16_t>(u);
        ASSERT_EQ(Rewritten(unit), QV_XMLEscapeScan::needsEscape(unit)) << std::hex << u;
        for (unsigned at : {3u, 8u}) {
            char16_t units[9] = {u'a', u'a', u'a', u'a', u'a', u'a', u'a', u'a', u'a'};
            units[at] = unit;
            const unsigned expected = Rewritten(unit) ? at : 9;
            ASSERT_EQ(expected, QV_XMLEscapeScan::nextEscape<false>(units, 0, 9)) << std::hex << u;
            ASSERT_EQ(expected, QV_XMLEscapeScan::nextEscape<true>(units, 0, 9)) << std::hex << u;
        }
    }
    UnitRuns::ForEach({u'a', 0x00E9}, [](const UnitRuns::Run& run) {
        CheckEscapeScan<false>(run);
        CheckEscapeScan<true>(run);
    });
}

#include <gtest/gtest.h>

#include <algorithm>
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

template <bool Vector>
void CheckEscapeScan(const UnitRuns::Run& run)
{
    const char16_t* units = run.data();
    const unsigned n = static_cast<unsigned>(run.size());
    for (unsigned from : {0u, 1u, 2u, 3u, n}) {
        if (from > n)
            continue;
        const auto expected =
            static_cast<unsigned>(std::find_if(units + from, units + n, QV_XMLEscapeScan::needsEscape) - units);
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
    UnitRuns::ForEach({u'a', 0x00E9}, [](const UnitRuns::Run& run) {
        CheckEscapeScan<false>(run);
        CheckEscapeScan<true>(run);
    });
}

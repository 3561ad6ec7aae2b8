#include <gtest/gtest.h>

#include <vector>

#include "platform/tests/UnitRuns.h"
#include "psio/QVPS_PlainASCII.h"

namespace {

// The copy in both its forms, whichever this processor runs, on the same
// runs: the vector steps and the tails they leave must agree with one unit
// at a time, and neither may touch a unit past the end.
template <bool Vector>
void CheckPlainPrefix(const UnitRuns::Run& run)
{
    const char16_t* units = run.data();
    const uint32_t n = static_cast<uint32_t>(run.size());
    uint32_t plain = 0;
    while (plain < n && units[plain] >= 0x20 && units[plain] < 0x80 && units[plain] != u'"' &&
           units[plain] != u'&' && units[plain] != u'<' && units[plain] != u'>')
        ++plain;
    std::vector<uint8_t> out(n);
    ASSERT_EQ(plain, QVPS_PlainASCII::CopyPrefix<Vector>(units, n, out.data())) << UnitRuns::Describe(run);
    for (uint32_t i = 0; i < plain; ++i)
        ASSERT_EQ(units[i], out[i]) << i << ", " << UnitRuns::Describe(run);
}

}  // namespace

TEST(PlainASCII, CopiesThePlainPrefixInBothForms)
{
    UnitRuns::ForEach({u'a', u'~'}, [](const UnitRuns::Run& run) {
        CheckPlainPrefix<false>(run);
        CheckPlainPrefix<true>(run);
    });
}

#include "platform/UserLocale.h"

#include <langinfo.h>
#include <locale.h>

#include <atomic>

namespace QVPlatform {

namespace {

std::atomic<int>& measurementOverride() {
    static std::atomic<int> value{-1};
    return value;
}

}  // namespace

std::u16string userListSeparator() {
    // There is no per-user list separator to read; the common default.
    return u",";
}

bool userMeasurementIsUS() {
    const int forced = measurementOverride().load();
    if (forced >= 0) return forced == 1;
    // Only LC_MEASUREMENT from the environment; the process locale is left alone.
    locale_t user = newlocale(LC_MEASUREMENT_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0)) return false;
    const char* item = nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, user);
    // 1 is metric, 2 is the U.S. system.
    const bool us = item != nullptr && item[0] == 2;
    freelocale(user);
    return us;
}

void setUserMeasurementOverride(int system) { measurementOverride().store(system < 0 ? -1 : (system ? 1 : 0)); }

}  // namespace QVPlatform

#pragma once

#include <string>

// The user's regional settings that the C runtime's locale does not carry.
namespace QVPlatform {

// The user's list separator (at most 255 units); a constant here.
std::u16string userListSeparator();

// Whether the user measures in U.S. units, from the user's LC_MEASUREMENT
// (metric when unknown), unless an override is set.
bool userMeasurementIsUS();

// -1 removes the override, 0 forces metric, 1 forces U.S. units.
void setUserMeasurementOverride(int system);

}  // namespace QVPlatform

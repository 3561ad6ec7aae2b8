/*
 * Stores the encoding name, with null turned into an empty name, and its id.
 */
#include "transcoders/ENameMap.h"

namespace QVS {

ENameMap::ENameMap(const char16_t* encodingName, int32_t id)
    : encodingName(encodingName != nullptr ? encodingName : u""), id(id)
{
}

ENameMap::~ENameMap() = default;

}  // namespace QVS

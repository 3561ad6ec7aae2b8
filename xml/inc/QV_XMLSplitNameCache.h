#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include "xml/inc/QV_XMLQNameUtil.h"

// Remembers SplitQNameW of the raw names one parse meets: a document repeats
// a few names many times, and interning each occurrence afresh costs a
// conversion, a hash and a lock.
class QV_XMLSplitNameCache {
public:
    QV_XMLSplitName split(const char16_t* text, size_t length);

private:
    std::deque<std::u16string> storage;   // stable keys for the map's views
    std::unordered_map<std::u16string_view, QV_XMLSplitName> names;
};

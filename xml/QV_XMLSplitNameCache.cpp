#include "xml/inc/QV_XMLSplitNameCache.h"

QV_XMLSplitName QV_XMLSplitNameCache::split(const char16_t* text, size_t length)
{
    std::u16string_view key(text, length);
    auto it = names.find(key);
    if (it != names.end())
        return it->second;
    QV_XMLSplitName parts = SplitQNameW(text, static_cast<unsigned>(length));
    storage.emplace_back(key);
    names.emplace(std::u16string_view(storage.back()), parts);
    return parts;
}

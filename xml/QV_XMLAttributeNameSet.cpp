#include "xml/inc/QV_XMLAttributeNameSet.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include "psutil/QVPSAtom.h"

size_t QV_XMLAttributeNameSet::Hash::operator()(const QV_XMLQName& name) const
{
    // Both parts: hostile names may share the local name across namespaces.
    const size_t local = name.localName != nullptr ? name.localName->id : 0;
    return std::hash<const void*>()(name.nameSpace) ^ (local * size_t(0x9E3779B97F4A7C15ull));
}

void QV_XMLAttributeNameSet::clear()
{
    names.clear();
    // A large index goes whole: clearing keeps its buckets, and every later
    // element would pay for sweeping them.
    if (!index.empty())
        std::unordered_set<QV_XMLQName, Hash>().swap(index);
}

bool QV_XMLAttributeNameSet::insert(const QV_XMLQName& name)
{
    if (names.size() < kLinearSearchLimit) {
        if (std::find(names.begin(), names.end(), name) != names.end())
            return false;
        names.push_back(name);
        return true;
    }
    if (index.empty())
        index.insert(names.begin(), names.end());
    return index.insert(name).second;
}

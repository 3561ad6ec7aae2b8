#include "xml/inc/QV_XMLAttributeNameSet.h"

#include <functional>

#include "psutil/QVPSAtom.h"

size_t QV_XMLAttributeNameSet::Hash::operator()(const QV_XMLQName& name) const
{
    // Both parts: hostile names may share the local name across namespaces.
    const size_t local = name.localName != nullptr ? name.localName->id : 0;
    return std::hash<const void*>()(name.nameSpace) ^ (local * size_t(0x9E3779B97F4A7C15ull));
}

bool QV_XMLAttributeNameSet::addIndexed(const QV_XMLQName& name, const QVPSAtom* prefix, const QVPSAtom*& before)
{
    if (index.empty())
        for (const Entry& e : first)
            index.emplace(e.name, e.prefix);
    const auto placed = index.emplace(name, prefix);
    if (!placed.second)
        before = placed.first->second;
    return placed.second;
}

void QV_XMLAttributeNameSet::dropIndex()
{
    // A large index goes whole: clearing keeps its buckets, and every later
    // element would pay for sweeping them.
    std::unordered_map<QV_XMLQName, const QVPSAtom*, Hash>().swap(index);
}

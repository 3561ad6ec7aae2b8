#pragma once

#include <cstddef>
#include <unordered_set>

#include "xml/inc/QV_XMLQName.h"

// The names of one element's attributes, as a reader resolves them or a
// writer writes them: two attributes that meet in one name would leave one
// value behind, so readers refuse the document and writers the tree. Reused
// from element to element and asked once per attribute: elements have a
// few attributes, compared in place, and the rare one with many gets a hash
// index, so that each name costs the same however many there are.
class QV_XMLAttributeNameSet {
public:
    // Forgets the names of the element before.
    void clear()
    {
        count = 0;
        if (!index.empty())
            dropIndex();
    }
    // False when the name is in the set already.
    bool insert(const QV_XMLQName& name)
    {
        if (count == kFirst)
            return insertIndexed(name);
        for (unsigned i = 0; i < count; ++i)
            if (first[i].nameSpace == name.nameSpace && first[i].localName == name.localName)
                return false;
        first[count++] = name;
        return true;
    }

private:
    struct Hash {
        size_t operator()(const QV_XMLQName& name) const;
    };
    static constexpr unsigned kFirst = 16;

    bool insertIndexed(const QV_XMLQName& name);
    void dropIndex();

    QV_XMLQName first[kFirst];
    unsigned count = 0;
    std::unordered_set<QV_XMLQName, Hash> index;   // every name, once past the first ones
};

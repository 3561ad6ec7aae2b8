#pragma once

#include <cstddef>
#include <unordered_map>

#include "xml/inc/QV_XMLQName.h"

class QVPSAtom;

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
        const QVPSAtom* before = nullptr;
        return add(name, nullptr, before);
    }
    // For a name read with the prefix it was written with. A binary stream
    // may give one attribute again under the same written name, and the
    // element takes the second value as it took the first; false only when
    // the set holds the name written with another prefix, two names that
    // the namespace rules made one.
    bool insertWritten(const QV_XMLQName& name, const QVPSAtom* prefix)
    {
        const QVPSAtom* before = nullptr;
        return add(name, prefix, before) || before == prefix;
    }

private:
    struct Hash {
        size_t operator()(const QV_XMLQName& name) const;
    };
    struct Entry {
        QV_XMLQName name;
        const QVPSAtom* prefix;
    };
    static constexpr unsigned kFirst = 16;

    // True when the name is new (kept with its prefix); else false with the
    // prefix it was kept with in `before`.
    bool add(const QV_XMLQName& name, const QVPSAtom* prefix, const QVPSAtom*& before)
    {
        if (count == kFirst)
            return addIndexed(name, prefix, before);
        for (unsigned i = 0; i < count; ++i) {
            if (first[i].name.nameSpace == name.nameSpace && first[i].name.localName == name.localName) {
                before = first[i].prefix;
                return false;
            }
        }
        first[count++] = Entry{name, prefix};
        return true;
    }
    bool addIndexed(const QV_XMLQName& name, const QVPSAtom* prefix, const QVPSAtom*& before);
    void dropIndex();

    Entry first[kFirst];
    unsigned count = 0;
    // Every name with its prefix, once past the first ones.
    std::unordered_map<QV_XMLQName, const QVPSAtom*, Hash> index;
};

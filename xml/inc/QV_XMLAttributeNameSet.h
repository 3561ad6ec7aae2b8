#pragma once

#include <cstddef>
#include <unordered_set>
#include <vector>

#include "xml/inc/QV_XMLQName.h"

// The names of one element's attributes, as a reader resolves them or a
// writer writes them: two attributes that meet in one name would leave one
// value behind, so readers refuse the document and writers the tree. Reused
// from element to element; elements have a few attributes, compared in a
// vector, and the rare one with many gets a hash index, so that each name
// costs the same however many there are.
class QV_XMLAttributeNameSet {
public:
    // Forgets the names of the element before.
    void clear();
    // False when the name is in the set already.
    bool insert(const QV_XMLQName& name);

private:
    struct Hash {
        size_t operator()(const QV_XMLQName& name) const;
    };
    static constexpr size_t kLinearSearchLimit = 16;

    std::vector<QV_XMLQName> names;                // the first ones, up to the limit
    std::unordered_set<QV_XMLQName, Hash> index;   // every name, once past the limit
};

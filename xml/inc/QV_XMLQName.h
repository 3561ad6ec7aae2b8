#pragma once

#include <cstddef>
#include <set>

class QVPSAtom;
class QV_XMLNameSpace;

// A qualified name and class id: a namespace entry (null for none) and an
// interned local-name atom. Equal when both parts are identical.
class QV_XMLQName {
public:
    QV_XMLQName();  // no namespace, the empty atom
    QV_XMLQName(const QV_XMLNameSpace* ns, const QVPSAtom* local) : nameSpace(ns), localName(local) {}

    const QV_XMLNameSpace* getNameSpace() const { return nameSpace; }
    const QVPSAtom* getLocalName() const { return localName; }

    bool operator==(const QV_XMLQName& o) const;
    bool operator!=(const QV_XMLQName& o) const { return !(*this == o); }
    // Orders by namespace address, then local-name atom id.
    bool operator<(const QV_XMLQName& o) const;

    const QV_XMLNameSpace* nameSpace;
    const QVPSAtom* localName;
};

struct QV_XMLQNameHash {
    size_t operator()(const QV_XMLQName& n) const;
};

// The exclusion set of xboCloneExcluding.
typedef std::set<QV_XMLQName> QV_XMLQNameSet;

#pragma once

#include <unordered_map>

class QVPSAtom;
class QV_XMLNameSpace;

// The prefix each namespace goes by in one written document. A namespace
// keeps its own prefix where that prefix is free; otherwise (no prefix of its
// own, a reserved one, one this document already gave to another namespace,
// or one a schema holds) it gets a made-up one. One prefix never stands for
// two namespaces in one document, so a reader that keeps bindings to the end
// of the document and one that scopes them by element read the same names.
class QV_XMLPrefixBindings {
public:
    // The namespace's prefix in this document, chosen on first request.
    const QVPSAtom* prefixFor(const QV_XMLNameSpace* ns);
    // The prefix chosen earlier, or null.
    const QVPSAtom* find(const QV_XMLNameSpace* ns) const;

    // The namespace that "xml" stands for by definition.
    static bool isXMLNameSpace(const QV_XMLNameSpace* ns);

private:
    bool usable(const QVPSAtom* prefix, const QV_XMLNameSpace* ns) const;

    std::unordered_map<const QV_XMLNameSpace*, const QVPSAtom*> prefixes;
    // The last namespace asked for and its prefix: documents use few, and
    // ask for one attribute after attribute.
    mutable const QV_XMLNameSpace* lastNameSpace = nullptr;
    mutable const QVPSAtom* lastPrefix = nullptr;
    std::unordered_map<const QVPSAtom*, const QV_XMLNameSpace*> owners;
    unsigned madeUp = 0;
};

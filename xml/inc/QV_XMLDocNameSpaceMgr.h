#pragma once

#include <unordered_map>

#include "xml/inc/QV_XMLQName.h"

class XMLPD_URI;

// One document's prefix table (one per parse). A binding, once read, holds to
// the end of the document; a later declaration of the prefix replaces it.
class QV_XMLDocNameSpaceMgr {
public:
    QV_XMLDocNameSpaceMgr();
    ~QV_XMLDocNameSpaceMgr();
    QV_XMLDocNameSpaceMgr(const QV_XMLDocNameSpaceMgr&) = delete;
    QV_XMLDocNameSpaceMgr& operator=(const QV_XMLDocNameSpaceMgr&) = delete;

    QV_XMLNameSpace* addNameSpace(const QVPSAtom* prefix, const XMLPD_URI& uri);
    QV_XMLNameSpace* addDefaultNameSpace(const XMLPD_URI& uri);
    QV_XMLQName getName(const QVPSAtom* prefix, const QVPSAtom* local, const QV_XMLNameSpace* inherited) const;
    QV_XMLQName getNameFromText(const char16_t* text, int length, const QV_XMLNameSpace* inherited) const;

private:
    std::unordered_map<const QVPSAtom*, QV_XMLNameSpace*> table;
    // The last prefix found and its namespace: attribute after attribute
    // names the same one (a parse has one table, read from one thread).
    mutable const QVPSAtom* lastPrefix = nullptr;
    mutable QV_XMLNameSpace* lastNameSpace = nullptr;
};

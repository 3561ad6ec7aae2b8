#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "xml/inc/QV_XMLNameSpace.h"
#include "xml/inc/QV_XMLQName.h"

// The process-wide ordered list of namespace entries, filled by the schema
// units at load and extended by documents that declare unknown namespaces.
// Entries are appended and never removed.
class QV_XMLNameSpaceMgr {
public:
    static QV_XMLNameSpaceMgr& instance();

    // A schema unit's registration: a prefix, once registered, always denotes
    // the same entry.
    QV_XMLNameSpace* registerNameSpace(const QVPSAtom* prefix, const XMLPD_URI& uri);
    // A prefixed declaration read from a document. A prefix registered by a
    // schema unit keeps its entry; any other prefix is bound per namespace
    // name, so what one document declares never changes another's result.
    QV_XMLNameSpace* registerDocumentNameSpace(const QVPSAtom* prefix, const XMLPD_URI& uri);
    QV_XMLNameSpace* addNameSpace(const XMLPD_URI& uri);
    QV_XMLNameSpace* findByURI(const XMLPD_URI& uri) const;
    // The first entry of the prefix, or null.
    const QV_XMLNameSpace* findByPrefix(const QVPSAtom* prefix) const { return firstByPrefix(prefix); }
    QV_XMLQName getName(const QVPSAtom* prefix, const QVPSAtom* local);
    QV_XMLQName getNameFromText(const char* text);

    size_t size() const { return entries.size(); }
    const QV_XMLNameSpace* at(size_t i) const { return entries[i].get(); }

private:
    QV_XMLNameSpaceMgr() = default;
    QV_XMLNameSpace* firstByPrefix(const QVPSAtom* prefix) const;
    // The entry of the namespace name, if any; one without a prefix takes
    // the given prefix.
    QV_XMLNameSpace* findByURINaming(const XMLPD_URI& uri, const QVPSAtom* prefix);
    QV_XMLNameSpace* append(QV_XMLNameSpace* ns);
    void indexURI(QV_XMLNameSpace* ns);

    std::vector<std::unique_ptr<QV_XMLNameSpace>> entries;
    // First entry in list order per prefix atom and per folded namespace name.
    std::unordered_map<const QVPSAtom*, QV_XMLNameSpace*> byPrefix;
    std::unordered_map<std::u16string, QV_XMLNameSpace*> byURI;
};

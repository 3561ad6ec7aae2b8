/*
 * Keeps every namespace the process meets in one list. Each entry's position is its index there,
 * and two indexes point into it: one by prefix, one by the URI's folded key. Registration reuses
 * an entry by prefix, then by URI, before appending a new one. Entries made from a prefix alone
 * have no URI until a registration of that prefix fills it in. The same object is kept, so names
 * already holding it see the URI.
 */
#include "xml/inc/QV_XMLNameSpaceMgr.h"

#include <cstring>

#include "psutil/QVPSAtom.h"
#include "util/Initialize.h"
#include "xml/inc/QV_XMLQNameUtil.h"

namespace {

bool isEmpty(const QVPSAtom* atom)
{
    // Null and the atom with id 0 both count as no prefix.
    return atom == nullptr || atom->id == 0;
}

}  // namespace

QV_XMLNameSpaceMgr& QV_XMLNameSpaceMgr::instance()
{
    // Made once before QVS::initialize runs and never deleted, so the reference stays usable
    // during static destruction.
    static QV_XMLNameSpaceMgr* manager = [] {
        QV_XMLNameSpaceMgr* made = new QV_XMLNameSpaceMgr();
        QVS::initialize();
        return made;
    }();
    return *manager;
}

QV_XMLNameSpace* QV_XMLNameSpaceMgr::firstByPrefix(const QVPSAtom* prefix) const
{
    auto it = byPrefix.find(prefix);
    return it != byPrefix.end() ? it->second : nullptr;
}

void QV_XMLNameSpaceMgr::indexURI(QV_XMLNameSpace* ns)
{
    if (!ns->uri.IsSet())
        return;
    auto result = byURI.emplace(ns->uri.GetValue().FoldedKey(), ns);
    // When two entries share a folded key, the one with the lower position stays indexed, whatever
    // order they were indexed in.
    if (!result.second && result.first->second->position > ns->position)
        result.first->second = ns;
}

QV_XMLNameSpace* QV_XMLNameSpaceMgr::append(QV_XMLNameSpace* ns)
{
    ns->position = static_cast<unsigned>(entries.size());
    entries.emplace_back(ns);
    if (!isEmpty(ns->prefix))
        byPrefix.emplace(ns->prefix, ns);  // keeps an earlier entry of the prefix
    indexURI(ns);
    return ns;
}

QV_XMLNameSpace* QV_XMLNameSpaceMgr::findByURI(const XMLPD_URI& uri) const
{
    if (uri.IsSet()) {
        auto it = byURI.find(uri.GetValue().FoldedKey());
        return it != byURI.end() ? it->second : nullptr;
    }
    // An unset URI has no key: the first entry whose URI equals it, such as a prefix-only entry,
    // is found by a linear scan.
    for (const auto& ns : entries)
        if (ns->uri == uri)
            return ns.get();
    return nullptr;
}

QV_XMLNameSpace* QV_XMLNameSpaceMgr::findByURINaming(const XMLPD_URI& uri, const QVPSAtom* prefix)
{
    QV_XMLNameSpace* ns = findByURI(uri);
    // A prefixless entry found by URI takes the prefix asked for and becomes findable by it.
    if (ns != nullptr && isEmpty(ns->prefix) && !isEmpty(prefix)) {
        ns->prefix = prefix;
        byPrefix.emplace(prefix, ns);
    }
    return ns;
}

QV_XMLNameSpace* QV_XMLNameSpaceMgr::registerNameSpace(const QVPSAtom* prefix, const XMLPD_URI& uri)
{
    if (!isEmpty(prefix)) {
        if (QV_XMLNameSpace* ns = firstByPrefix(prefix)) {
            // A known prefix wins even when its URI differs from the one asked for; only an entry
            // with no URI yet takes the new one.
            if (!ns->uri.IsSet()) {
                ns->setURI(uri);
                indexURI(ns);
            }
            return ns;
        }
    }
    if (QV_XMLNameSpace* ns = findByURINaming(uri, prefix))
        return ns;
    return append(new QV_XMLNameSpace(prefix, uri));
}

QV_XMLNameSpace* QV_XMLNameSpaceMgr::registerDocumentNameSpace(const QVPSAtom* prefix, const XMLPD_URI& uri)
{
    if (!isEmpty(prefix)) {
        QV_XMLNameSpace* ns = firstByPrefix(prefix);
        // A prefix reuses its entry only when that entry came from a schema; otherwise a document
        // binding falls through to the URI lookup.
        if (ns != nullptr && ns->fromSchema)
            return registerNameSpace(prefix, uri);
    }
    if (QV_XMLNameSpace* ns = findByURINaming(uri, prefix))
        return ns;
    QV_XMLNameSpace* ns = new QV_XMLNameSpace(prefix, uri);
    // If the prefix already has an entry, append's emplace keeps the older one, so this entry is
    // found by URI only.
    ns->fromSchema = false;
    return append(ns);
}

QV_XMLNameSpace* QV_XMLNameSpaceMgr::addNameSpace(const XMLPD_URI& uri)
{
    if (QV_XMLNameSpace* ns = findByURI(uri))
        return ns;
    QV_XMLNameSpace* ns = new QV_XMLNameSpace(uri);
    ns->fromSchema = false;
    return append(ns);
}

QV_XMLQName QV_XMLNameSpaceMgr::getName(const QVPSAtom* prefix, const QVPSAtom* local)
{
    if (isEmpty(prefix))
        return QV_XMLQName(nullptr, local);
    QV_XMLNameSpace* ns = firstByPrefix(prefix);
    // An unknown prefix gets an entry with no URI, which a later registerNameSpace of the prefix
    // completes.
    if (ns == nullptr)
        ns = append(new QV_XMLNameSpace(prefix));
    return QV_XMLQName(ns, local);
}

QV_XMLQName QV_XMLNameSpaceMgr::getNameFromText(const char* text)
{
    // Null text splits as a zero-length string.
    QV_XMLSplitName parts = SplitQName(text, text != nullptr ? static_cast<unsigned>(std::strlen(text)) : 0);
    return getName(parts.first, parts.second);
}

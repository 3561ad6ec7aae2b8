/*
 * Resolves prefixed names in one document to qualified names. Each prefix maps to a namespace
 * registered with the shared namespace manager, and the last prefix resolved is remembered to skip
 * the map lookup for runs of the same prefix.
 */
#include "xml/inc/QV_XMLDocNameSpaceMgr.h"

#include "psutil/QVPSAtom.h"
#include "util/Tracer.h"
#include "xml/inc/QV_XMLNameSpaceMgr.h"
#include "xml/inc/QV_XMLQNameUtil.h"

QV_XMLDocNameSpaceMgr::QV_XMLDocNameSpaceMgr()
{
    QV_XMLNameSpaceMgr::instance();  // starts the runtime
    table.reserve(20);
}

QV_XMLDocNameSpaceMgr::~QV_XMLDocNameSpaceMgr() = default;

QV_XMLNameSpace* QV_XMLDocNameSpaceMgr::addNameSpace(const QVPSAtom* prefix, const XMLPD_URI& uri)
{
    QV_XMLNameSpace* ns = QV_XMLNameSpaceMgr::instance().registerDocumentNameSpace(prefix, uri);
    table[prefix] = ns;
    // A prefix may be rebound, so the remembered prefix is dropped to keep getName from returning
    // the old namespace.
    lastPrefix = nullptr;
    return ns;
}

QV_XMLNameSpace* QV_XMLDocNameSpaceMgr::addDefaultNameSpace(const XMLPD_URI& uri)
{
    return QV_XMLNameSpaceMgr::instance().addNameSpace(uri);
}

QV_XMLQName QV_XMLDocNameSpaceMgr::getName(const QVPSAtom* prefix, const QVPSAtom* local,
                                           const QV_XMLNameSpace* inherited) const
{
    // No prefix, or the atom with id 0, means the name takes the namespace in scope.
    if (prefix == nullptr || prefix->id == 0)
        return QV_XMLQName(inherited, local);
    if (prefix == lastPrefix)
        return QV_XMLQName(lastNameSpace, local);
    auto it = table.find(prefix);
    if (it != table.end()) {
        lastPrefix = prefix;
        lastNameSpace = it->second;
        return QV_XMLQName(it->second, local);
    }
    QVS_TRACE_SYSTEM(QVS::TRACE_CHECK, "QV_XMLNameSpaceMgr", 281, "QV_XMLDocNameSpaceMgr::getName() UNKNOWN NAME");
    // Unknown prefixes still yield a name, with a null namespace.
    return QV_XMLQName(nullptr, local);
}

QV_XMLQName QV_XMLDocNameSpaceMgr::getNameFromText(const char16_t* text, int length,
                                                   const QV_XMLNameSpace* inherited) const
{
    // A negative length is treated as empty.
    QV_XMLSplitName parts = SplitQNameW(text, length > 0 ? static_cast<unsigned>(length) : 0);
    return getName(parts.first, parts.second, inherited);
}

#include "xml/inc/QV_XMLPrefixBindings.h"

#include <string>

#include "psutil/QVPSAtom.h"
#include "xml/inc/QV_XMLNameSpace.h"
#include "xml/inc/QV_XMLNameCheck.h"
#include "xml/inc/QV_XMLNameSpaceMgr.h"
#include "xml/inc/QV_XMLQNameUtil.h"

namespace {

const QVPSAtom* xmlAtom()
{
    static const QVPSAtom* atom = AtomFromString("xml");
    return atom;
}

}  // namespace

bool QV_XMLPrefixBindings::isXMLNameSpace(const QV_XMLNameSpace* ns)
{
    // Readers bind "xml" to it in every document, without a declaration.
    return QV_XMLIsXMLNameSpace(ns);
}

bool QV_XMLPrefixBindings::usable(const QVPSAtom* prefix, const QV_XMLNameSpace* ns) const
{
    if (prefix == nullptr || prefix->GetName().empty() || prefix == xmlAtom() || prefix->GetName() == "xmlns")
        return false;
    auto owner = owners.find(prefix);
    if (owner != owners.end() && owner->second != ns)
        return false;
    // Readers map a schema's prefix to that schema whatever namespace name
    // a declaration gives it.
    const QV_XMLNameSpace* known = QV_XMLNameSpaceMgr::instance().findByPrefix(prefix);
    return known == nullptr || known == ns || !known->isFromSchema();
}

const QVPSAtom* QV_XMLPrefixBindings::find(const QV_XMLNameSpace* ns) const
{
    if (ns == lastNameSpace && ns != nullptr)
        return lastPrefix;
    auto it = prefixes.find(ns);
    if (it == prefixes.end())
        return nullptr;
    lastNameSpace = ns;
    lastPrefix = it->second;
    return it->second;
}

const QVPSAtom* QV_XMLPrefixBindings::prefixFor(const QV_XMLNameSpace* ns)
{
    if (const QVPSAtom* chosen = find(ns))
        return chosen;
    const QVPSAtom* prefix = ns->getPrefix();
    if (isXMLNameSpace(ns)) {
        prefix = xmlAtom();
    } else if (!usable(prefix, ns)) {
        // A made-up prefix is one the process knows for no namespace at all.
        do
            prefix = AtomFromString(("ns" + std::to_string(madeUp++)).c_str());
        while (owners.count(prefix) != 0 || QV_XMLNameSpaceMgr::instance().findByPrefix(prefix) != nullptr);
    }
    prefixes.emplace(ns, prefix);
    owners.emplace(prefix, ns);
    return prefix;
}

/*
 * Holds a prefix and URI pair, where a null prefix becomes EmptyAtom(); the reserved and xml flags
 * come from the URI through classify whenever a URI is set.
 */
#include "xml/inc/QV_XMLNameSpace.h"

#include "xml/inc/QV_XMLNameCheck.h"
#include "xml/inc/QV_XMLQNameUtil.h"

QV_XMLNameSpace::QV_XMLNameSpace(const QVPSAtom* prefix) : prefix(prefix != nullptr ? prefix : EmptyAtom()) {}

QV_XMLNameSpace::QV_XMLNameSpace(const QVPSAtom* prefix, const XMLPD_URI& uri)
    : prefix(prefix != nullptr ? prefix : EmptyAtom()), uri(uri)
{
    classify();
}

QV_XMLNameSpace::QV_XMLNameSpace(const XMLPD_URI& uri) : prefix(EmptyAtom()), uri(uri)
{
    classify();
}

void QV_XMLNameSpace::setURI(const XMLPD_URI& name)
{
    uri = name;
    // Re-classifying keeps the flags true to the new URI.
    classify();
}

void QV_XMLNameSpace::classify()
{
    const QV_XMLReservedName name = QV_XMLReservedNameOf(uri);
    reserved = name != QV_XMLReservedName::None;
    xml = name == QV_XMLReservedName::XML;
}

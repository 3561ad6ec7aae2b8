#pragma once

#include "xml/inc/XMLPD_URI.h"

// One namespace known to the process: a prefix atom (the empty atom when none)
// and a namespace name (may be unset). Created by QV_XMLNameSpaceMgr and never
// freed, so namespaces compare by address.
class QV_XMLNameSpace {
public:
    explicit QV_XMLNameSpace(const QVPSAtom* prefix);
    QV_XMLNameSpace(const QVPSAtom* prefix, const XMLPD_URI& uri);
    explicit QV_XMLNameSpace(const XMLPD_URI& uri);

    const QVPSAtom* getPrefix() const { return prefix; }
    const XMLPD_URI& getURI() const { return uri; }
    bool isFromSchema() const { return fromSchema; }
    // Whether the name is that of "xml" or "xmlns" (QV_XMLReservedNameOf),
    // in any spelling the manager takes for it: entries that one name lands
    // on are classed alike, whatever spelling came first.
    bool isReserved() const { return reserved; }
    // Whether the name is that of "xml" (QV_XMLIsXMLNameSpace).
    bool isXML() const { return xml; }
    // Place in the manager's list: the order in which the process made them.
    unsigned getPosition() const { return position; }

private:
    friend class QV_XMLNameSpaceMgr;
    // The manager sets a late namespace name through here, so that the
    // reserved flags always describe `uri`.
    void setURI(const XMLPD_URI& name);
    void classify();

    const QVPSAtom* prefix;
    XMLPD_URI uri;
    bool reserved = false;
    bool xml = false;
    // Position in the manager's list, and whether a schema unit (rather than a
    // document being parsed) introduced the entry.
    unsigned position = 0;
    bool fromSchema = true;
};

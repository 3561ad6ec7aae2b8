#pragma once

#include "xml/inc/QV_XMLQName.h"
#include "xml/inc/XMLPD_WString.h"

// An extra attribute: its qualified name and its value kept as text.
struct QV_XMLAttributeEntry {
    QV_XMLQName name;
    XMLPD_WString value;
};

#pragma once

#include "xml/inc/QV_XMLQName.h"
#include "xml/inc/QV_XMLQNameInterning.h"
#include "xml/inc/XMLPD_WString.h"

// An extra attribute: its qualified name and its value kept as text. The
// name is held as the process-wide copy, one word in each of the many
// entries of a document.
struct QV_XMLAttributeEntry {
    class Name {
    public:
        // Implicit: an entry is made from any qualified name.
        Name(const QV_XMLQName& name) : interned(&QV_XMLInternQName(name)) {}
        operator const QV_XMLQName&() const { return *interned; }
        const QV_XMLQName& get() const { return *interned; }
        const QV_XMLQName* operator->() const { return interned; }

    private:
        const QV_XMLQName* interned;
    };

    Name name;
    XMLPD_WString value;
};

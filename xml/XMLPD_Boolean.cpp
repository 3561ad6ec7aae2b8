/*
 * A boolean value whose text form is exactly "true" or "false" and whose binary form is a Quorin
 * boolean. It always counts as set.
 */
#include "xml/inc/XMLPD_Boolean.h"

#include "psutil/QVPSAtom.h"
#include "util/Tracer.h"
#include "xml/XMLPD_Support.h"
#include "xml/inc/QV_QuorinParser.h"
#include "xml/inc/QV_QuorinWriter.h"

// Builds through the text assignment, so it throws on the same inputs.
XMLPD_Boolean::XMLPD_Boolean(const char16_t* text)
{
    *this = text;
}

const QVPSAtom* XMLPD_Boolean::TypeAtom()
{
    static const QVPSAtom* atom = XMLPD_Support::InternType("Boolean");
    return atom;
}

const QVPSAtom* XMLPD_Boolean::GetType() const { return TypeAtom(); }

void XMLPD_Boolean::WriteText(QV_XMLWriter& writer) const
{
    XMLPD_Support::WriteRaw(writer, value ? "true" : "false");
}

void XMLPD_Boolean::WriteBin(QV_QuorinWriter& writer) const
{
    writer.PutBoolean(value);
}

// Always set, including when the value is false.
bool XMLPD_Boolean::IsSet() const { return true; }

bool XMLPD_Boolean::IsEqual(const XMLPD_Base& other) const
{
    return XMLPD_SameType(*this, other) && static_cast<const XMLPD_Boolean&>(other).value == value;
}

XMLPD_Boolean& XMLPD_Boolean::operator=(const char16_t* text)
{
    // The narrowed text must equal one of the two lowercase words exactly. Anything else, such as
    // "True" or "1", is traced and throws 0.
    std::string narrow = XMLPD_Support::Narrow(text, 31, "XMLPD_Boolean::Parse()");
    if (narrow == "true") {
        value = true;
    } else if (narrow == "false") {
        value = false;
    } else {
        QVS_TRACE_SYSTEM(QVS::TRACE_CHECK, "QV_XMLPrimitiveDatatypes", 389,
                         "XMLPD_Boolean::Parse() incorrect value: " << narrow);
        throw 0;
    }
    return *this;
}

XMLPD_Boolean& XMLPD_Boolean::operator=(QV_QuorinParser& parser)
{
    // v starts false, so the value becomes false if GetBoolean leaves it unwritten.
    bool v = false;
    parser.GetBoolean(v);
    value = v;
    return *this;
}

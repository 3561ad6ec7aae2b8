/*
 * A calendar date stored as a Julian day number, where zero means unset. The text form is
 * year-month-day, built and parsed through Calendar and the date support reader. The binary form
 * may hold either the number or text, and AssignStored picks between them.
 */
#include "xml/inc/XMLPD_Date.h"

#include <cstdio>

#include "psutil/QVPSAtom.h"
#include "util/Calendar.h"
#include "xml/XMLPD_DateSupport.h"
#include "xml/XMLPD_Support.h"
#include "xml/inc/QV_QuorinParser.h"
#include "xml/inc/QV_QuorinWriter.h"

const QVPSAtom* XMLPD_Date::TypeAtom()
{
    static const QVPSAtom* atom = XMLPD_Support::InternType("Date");
    return atom;
}

const QVPSAtom* XMLPD_Date::GetType() const { return TypeAtom(); }

std::string XMLPD_Date::FormatText(uint32_t jdn)
{
    char buffer[64];
    // %02d pads to at least two digits, so a year is not padded to four: 2024, 3, 5 gives
    // "2024-03-05", but year 987 gives "987-…".
    std::snprintf(buffer, sizeof buffer, "%02d-%02d-%02d", QVS::Calendar::yearOf(jdn),
                  QVS::Calendar::monthOf(jdn), QVS::Calendar::dayOf(jdn));
    return buffer;
}

uint32_t XMLPD_Date::ParseText(const char* text)
{
    // The reader keeps its own copy of the text, and ReadDay takes three numbers, each followed by
    // a one-character separator.
    XMLPD_DateSupport::Reader r(text);
    return XMLPD_DateSupport::ReadDay(r);
}

void XMLPD_Date::WriteText(QV_XMLWriter& writer) const
{
    XMLPD_Support::WriteRaw(writer, FormatText(value));
}

void XMLPD_Date::WriteBin(QV_QuorinWriter& writer) const
{
    writer.PutDate(value);
}

// Day number 0 stands for unset, so a date with that number is never written as set.
bool XMLPD_Date::IsSet() const { return value != 0; }

bool XMLPD_Date::IsEqual(const XMLPD_Base& other) const
{
    return XMLPD_SameType(*this, other) && static_cast<const XMLPD_Date&>(other).value == value;
}

XMLPD_Date& XMLPD_Date::operator=(const char16_t* text)
{
    // The text is narrowed with a 63-character limit before parsing.
    value = ParseText(XMLPD_Support::Narrow(text, 63, "XMLPD_Date::Parse()").c_str());
    return *this;
}

XMLPD_Date& XMLPD_Date::operator=(QV_QuorinParser& parser)
{
    // Text found in the stream goes through the text assignment above; otherwise the stored day
    // number is taken as is.
    return XMLPD_DateSupport::AssignStored(*this, parser, &QVPSBinDataReader::GetDate);
}

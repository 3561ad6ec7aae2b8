/*
 * A date and time stored as a 32-bit count of seconds, where zero means unset. Formatting takes
 * the date and the clock in the default zone and appends a suffix from that zone's raw offset.
 * Parsing reads a date, one separator, a clock and an optional "±hh:mm" zone. It builds a local
 * time in the default zone and then adjusts it by the raw offset and the zone offset.
 */
#include "xml/inc/XMLPD_DateTime.h"

#include "psutil/QVPSAtom.h"
#include "util/Calendar.h"
#include "util/Timezone.h"
#include "xml/XMLPD_DateSupport.h"
#include "xml/XMLPD_Support.h"
#include "xml/inc/QV_QuorinParser.h"
#include "xml/inc/QV_QuorinWriter.h"
#include "xml/inc/XMLPD_Date.h"

const QVPSAtom* XMLPD_DateTime::TypeAtom()
{
    static const QVPSAtom* atom = XMLPD_Support::InternType("DateTime");
    return atom;
}

const QVPSAtom* XMLPD_DateTime::GetType() const { return TypeAtom(); }

std::string XMLPD_DateTime::FormatText(uint32_t seconds)
{
    const QVS::Timezone& zone = QVS::Timezone::getDefault();
    // The date part comes from timeToDate in the default zone, then a literal "T", then the clock
    // and suffix from TimeText.
    return XMLPD_Date::FormatText(QVS::Calendar::timeToDate(seconds, zone)) + "T" +
           XMLPD_DateSupport::TimeText(seconds);
}

uint32_t XMLPD_DateTime::ParseText(const char* text)
{
    XMLPD_DateSupport::Reader r(text);
    uint32_t jdn = XMLPD_DateSupport::ReadDay(r);
    // One character of any kind separates the date from the clock, so 'T' and a space both work.
    r.Separator();
    XMLPD_DateSupport::Clock c = XMLPD_DateSupport::ReadClock(r);
    XMLPD_DateSupport::Zone z = XMLPD_DateSupport::ReadZone(r);

    const QVS::Timezone& zone = QVS::Timezone::getDefault();
    // The clock fields are turned into a time in the default zone before any offset is applied.
    uint32_t local = QVS::Calendar::toTime(jdn, c.hour, c.minute, c.second, zone);
    uint32_t offset = static_cast<uint32_t>(z.offset);
    // The raw offset is always subtracted. A "+hh:mm" zone subtracts its offset, a "-hh:mm" zone
    // adds it, and no zone leaves an offset of 0: for local L, "+01:00" gives L - bias - 3600 and
    // "-01:00" gives L - bias + 3600.
    uint32_t bias = static_cast<uint32_t>(zone.getRawOffset());
    // Modulo 2^32, as the stored value is.
    return z.plus || !z.present ? local - bias - offset : local - bias + offset;
}

void XMLPD_DateTime::WriteText(QV_XMLWriter& writer) const
{
    XMLPD_Support::WriteRaw(writer, FormatText(value));
}

void XMLPD_DateTime::WriteBin(QV_QuorinWriter& writer) const
{
    writer.PutDateTime(value);
}

bool XMLPD_DateTime::IsSet() const { return value != 0; }

bool XMLPD_DateTime::IsEqual(const XMLPD_Base& other) const
{
    return XMLPD_SameType(*this, other) && static_cast<const XMLPD_DateTime&>(other).value == value;
}

XMLPD_DateTime& XMLPD_DateTime::operator=(const char16_t* text)
{
    // The text is narrowed with a 63-character limit before parsing.
    value = ParseText(XMLPD_Support::Narrow(text, 63, "XMLPD_DateTime::Parse()").c_str());
    return *this;
}

XMLPD_DateTime& XMLPD_DateTime::operator=(QV_QuorinParser& parser)
{
    // The stream holds either the stored seconds or text, which goes through the text assignment.
    return XMLPD_DateSupport::AssignStored(*this, parser, &QVPSBinDataReader::GetDateTime);
}

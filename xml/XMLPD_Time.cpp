/*
 * Holds a time as a uint32_t count from the calendar. Text is parsed to a clock time on today's
 * date in the default time zone, shifted by any zone suffix, and written back through
 * XMLPD_DateSupport::TimeText. The binary form uses the stream's date-time field, and a value of 0
 * counts as unset.
 */
#include "xml/inc/XMLPD_Time.h"

#include "psutil/QVPSAtom.h"
#include "util/Calendar.h"
#include "util/Timezone.h"
#include "xml/XMLPD_DateSupport.h"
#include "xml/XMLPD_Support.h"
#include "xml/inc/QV_QuorinParser.h"
#include "xml/inc/QV_QuorinWriter.h"

const QVPSAtom* XMLPD_Time::TypeAtom()
{
    static const QVPSAtom* atom = XMLPD_Support::InternType("Time");
    return atom;
}

const QVPSAtom* XMLPD_Time::GetType() const { return TypeAtom(); }

std::string XMLPD_Time::FormatText(uint32_t seconds)
{
    return XMLPD_DateSupport::TimeText(seconds);
}

uint32_t XMLPD_Time::ParseText(const char* text)
{
    XMLPD_DateSupport::Reader r(text);
    XMLPD_DateSupport::Clock c = XMLPD_DateSupport::ReadClock(r);
    XMLPD_DateSupport::Zone z = XMLPD_DateSupport::ReadZone(r);

    const QVS::Timezone& zone = QVS::Timezone::getDefault();
    uint32_t local = QVS::Calendar::todayAt(c.hour, c.minute, c.second, zone);
    // Without a zone suffix, the time is taken as local to the default zone.
    if (!z.present)
        return local;
    uint32_t offset = static_cast<uint32_t>(z.offset);
    uint32_t bias = static_cast<uint32_t>(zone.getRawOffset());
    // The arithmetic is unsigned and wraps modulo 2^32: when z.plus is set, an offset of 3600 with
    // a raw offset of 0 gives local - 3600; otherwise it gives local + 3600.
    return z.plus ? local - offset - bias : local + offset - bias;
}

void XMLPD_Time::WriteText(QV_XMLWriter& writer) const
{
    XMLPD_Support::WriteRaw(writer, FormatText(value));
}

void XMLPD_Time::WriteBin(QV_QuorinWriter& writer) const
{
    writer.PutDateTime(value);
}

bool XMLPD_Time::IsSet() const { return value != 0; }

bool XMLPD_Time::IsEqual(const XMLPD_Base& other) const
{
    return XMLPD_SameType(*this, other) && static_cast<const XMLPD_Time&>(other).value == value;
}

XMLPD_Time& XMLPD_Time::operator=(const char16_t* text)
{
    // A text longer than 63 units is refused by Narrow, which throws the integer 0; a shorter text
    // keeps only each unit's low byte.
    value = ParseText(XMLPD_Support::Narrow(text, 63, "XMLPD_Time::Parse()").c_str());
    return *this;
}

XMLPD_Time& XMLPD_Time::operator=(QV_QuorinParser& parser)
{
    return XMLPD_DateSupport::AssignStored(*this, parser, &QVPSBinDataReader::GetDateTime);
}

/*
 * Shared readers and writers for the date and date-time text forms. A Reader walks a narrow copy
 * of the text, and ReadDay, ReadClock and ReadZone consume it in that order, each moving the same
 * reader on. TimeText formats the clock part in the default zone and adds a suffix from that
 * zone's raw offset.
 */
#include "xml/XMLPD_DateSupport.h"

#include <cstdio>

#include "util/Calendar.h"
#include "util/NumberText.h"
#include "util/Timezone.h"
#include "xml/XMLPD_Support.h"

namespace XMLPD_DateSupport {

int32_t Reader::Number()
{
    const char* end = p;
    // parseDouble reports where it stopped, and the reader moves there. A fraction is truncated
    // toward zero, so "12.7" reads as 12.
    double v = QVS::parseDouble(p, &end);
    p = end;
    return XMLPD_Support::TruncToInt(v);
}

void Reader::Separator()
{
    // Any single character is taken without checking, so "2024/03/05" reads the same as
    // "2024-03-05".
    Skip();
}

uint32_t ReadDay(Reader& r)
{
    int32_t year = r.Number();
    r.Separator();
    int32_t month = r.Number();
    r.Separator();
    int32_t day = r.Number();
    // Calendar takes month, day, year in that order.
    return QVS::Calendar::toJulianDay(month, day, year);
}

Clock ReadClock(Reader& r)
{
    Clock c;
    c.hour = r.Number();
    r.Separator();
    c.minute = r.Number();
    r.Separator();
    c.second = r.Number();
    return c;
}

Zone ReadZone(Reader& r)
{
    Zone z;
    // A zone is present only if a sign comes next; otherwise, e.g. with "Z" or at the end, the
    // default absent zone is returned.
    char c = r.Peek();
    if (c != '+' && c != '-')
        return z;
    r.Skip();
    z.present = true;
    z.plus = c == '+';
    int64_t hours = r.Number();
    r.Separator();
    int64_t minutes = r.Number();
    // "+05:30" gives (5*60+30)*60 = 19800 seconds.
    z.offset = (hours * 60 + minutes) * 60;
    return z;
}

std::string TimeText(uint32_t seconds)
{
    const QVS::Timezone& zone = QVS::Timezone::getDefault();
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", QVS::Calendar::hourOf(seconds, zone),
                  QVS::Calendar::minuteOf(seconds, zone), static_cast<int>(seconds % 60));
    std::string out = buffer;
    int32_t bias = zone.getRawOffset();
    // The suffix appears only for a non-zero raw offset, and its sign is the opposite of the
    // offset's: a raw offset of -18000 writes "+05:00" (18000/3600 = 5, 18000%3600/60 = 0).
    if (bias != 0) {
        int64_t magnitude = bias < 0 ? -static_cast<int64_t>(bias) : bias;
        std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", bias < 0 ? '+' : '-',
                      static_cast<int>(magnitude / 3600), static_cast<int>(magnitude % 3600 / 60));
        out += buffer;
    }
    return out;
}

}  // namespace XMLPD_DateSupport

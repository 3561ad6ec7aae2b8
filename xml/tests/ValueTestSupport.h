#pragma once

// Rendering and reading of single values through the real writers and reader.

#include <string>

#include "psio/QVPS_StringInputStream.h"
#include "psio/QVPS_StringOutputStream.h"
#include "psio/QVPS_UTF8OutputWriter.h"
#include "util/Initialize.h"
#include "xml/inc/QV_QuorinParser.h"
#include "xml/inc/QV_QuorinWriter.h"
#include "xml/inc/QV_XMLDocNameSpaceMgr.h"
#include "xml/inc/QV_XMLWriter.h"
#include "xml/inc/XMLPD_Base.h"
#include "xml/tests/XMLTestSupport.h"

namespace valuetest {

const size_t kHeaderLength = 12;  // plain magic and two version bytes

// The value's XML text form, as UTF-8 bytes.
inline std::string TextOf(const XMLPD_Base& value)
{
    QVS::initialize();
    QVPS_StringOutputStream stream(256, 256);
    {
        QV_XMLWriter writer(new QVPS_UTF8OutputWriter(&stream, false), true, 0, false);
        value.WriteText(writer);
        writer.close();
    }
    return stream.Str();
}

// The value's binary form (one typed value).
inline std::string BinOf(const XMLPD_Base& value)
{
    QVS::initialize();
    QVPS_StringOutputStream stream(256, 256);
    {
        QV_QuorinWriter writer(stream, 1);
        value.WriteBin(writer);
        writer.finish();
    }
    return stream.Str().substr(kHeaderLength);
}

// Assigns the value from the binary bytes; returns the bytes left unread.
template <class V>
uint32_t ReadBin(V& value, const std::string& bytes)
{
    QVS::initialize();
    QVPS_StringInputStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    QV_XMLDocNameSpaceMgr prefixes;
    QV_QuorinParser parser(stream, prefixes);
    value = parser;
    return parser.Available();
}

inline std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty())
            out.push_back(' ');
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Runs f and answers whether it threw the integer 0.
template <class F>
bool ThrowsZero(F f)
{
    try {
        f();
    } catch (int code) {
        return code == 0;
    }
    return false;
}

// Runs f, which a value refuses by throwing the integer 0, and answers with
// the check trace that names the refusal (the last one traced), or says that
// nothing was refused or nothing traced.
template <class F>
std::string Refusal(F f)
{
    xmltest::CapturingTracer& tracer = xmltest::systemTracer();
    tracer.clear();
    tracer.flags = QVS::TRACE_CHECK;
    const bool refused = ThrowsZero(f);
    tracer.flags = 0;
    if (!refused)
        return "(not refused)";
    return tracer.texts.empty() ? "(nothing traced)" : tracer.texts.back();
}

}  // namespace valuetest

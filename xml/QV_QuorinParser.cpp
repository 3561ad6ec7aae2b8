#include "xml/inc/QV_QuorinParser.h"

#include <memory>
#include <vector>

#include "psutil/QVPSException.h"
#include "psutil/QVPSKeyMgr.h"
#include "psutil/QVPSUTF8.h"
#include "util/NumberText.h"
#include "util/Tracer.h"
#include "xml/inc/Base64Encoder.h"
#include "xml/inc/QV_QuorinWriter.h"
#include "xml/inc/QV_XMLBasedObjectParser.h"
#include "xml/inc/QV_XMLBasedObject_DOM.h"
#include "xml/inc/QV_XMLClassRegistry.h"
#include "xml/inc/QV_XMLDocNameSpaceMgr.h"
#include "xml/inc/QV_XMLNameCheck.h"
#include "xml/inc/QV_XMLQNameUtil.h"
#include "xml/inc/XMLPD_Date.h"
#include "xml/inc/XMLPD_Time.h"
#include "xml/inc/XMLPD_URI.h"

namespace {

std::u16string widen(const std::string& bytes)
{
    std::u16string out(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = static_cast<unsigned char>(bytes[i]);
    return out;
}

// Atom names hold modified UTF-8; malformed bytes (hostile data) are
// widened one by one instead.
std::u16string decodeAtomName(const std::string& bytes)
{
    std::u16string out(bytes.size(), u'\0');
    try {
        uint32_t n = QVPSUTF8::FromUTF8(bytes.data(), static_cast<uint32_t>(bytes.size()), &out[0]);
        out.resize(n);
        return out;
    } catch (const QVPSException&) {
        return widen(bytes);
    }
}

std::string formatReal(double value)
{
    char buffer[QVS::DOUBLE_TEXT_CAPACITY];
    int32_t n = QVS::formatDouble(buffer, value, 'f', QVS::DOUBLE_TEXT_CAPACITY, 6);
    return std::string(buffer, static_cast<size_t>(n));
}

QV_XMLBasedObject* createElement(const QV_XMLQName& name, QV_QuorinParser& parser)
{
    QV_XMLClassRegistry& registry = QV_XMLClassRegistry::instance();
    QV_XMLParseObserver* observer = registry.getObserver();
    if (QV_QuorinFactoryFn factory = registry.findBinaryFactory(name)) {
        if (observer != nullptr)
            observer->elementCreated(true, name);
        return factory(name, parser);
    }
    if (observer != nullptr)
        observer->unknownElement(true, name);
    QVS_TRACE_SYSTEM(QVS::TRACE_UNKNOWN, "QUORIN Parse Unknown Element " << QNameToString(name));
    return new QV_XMLBasedObject_DOM(name, parser);
}

}  // namespace

QV_QuorinParser::QV_QuorinParser(QVPS_InputStream& stream, QV_XMLDocNameSpaceMgr& prefixTable)
    : QVPSBinDataReader(stream), prefixTable(&prefixTable)
{
}

QV_XMLQName QV_QuorinParser::ReadName(const QV_XMLNameSpace* emptyPrefixNameSpace)
{
    const QVPSAtom* prefix = ReadAtom(*this);
    const QVPSAtom* local = ReadAtom(*this);
    if (!QV_XMLIsPrefix(prefix) || !QV_XMLIsNCName(local))
        throw BadRecord();
    return prefixTable->getName(prefix, local, emptyPrefixNameSpace);
}

QV_XMLBasedObject* QV_QuorinParser::ParseQuorin(QVPS_InputStream& stream, QV_XMLDocNameSpaceMgr& prefixTable)
{
    QV_QuorinParser parser(stream, prefixTable);
    std::unique_ptr<QV_XMLBasedObject> root;
    QV_XMLBasedObject* current = nullptr;
    const QV_XMLNameSpace* inherited = nullptr;
    unsigned depth = 0;
    bool bad = false;

    // A stream written by QV_QuorinWriter has exactly one top-level element
    // and closes every start; anything else is answered as a bad record.
    try {
        while (!bad && parser.Available() > 0) {
            switch (parser.PeekUChar()) {
            case QV_QuorinTagStartElement: {
                if ((current == nullptr && root) || depth >= QV_XMLMaxDepth) {
                    bad = true;
                    break;
                }
                parser.ReadUChar();
                QV_XMLQName name = parser.ReadName(inherited);
                std::unique_ptr<QV_XMLBasedObject> object(createElement(name, parser));
                if (!object) {
                    bad = true;
                    break;
                }
                QV_XMLBasedObject* added = object.get();
                if (current != nullptr) {
                    current->xboAddChild(added);
                    object.release();
                } else {
                    root = std::move(object);
                }
                current = added;
                inherited = current->getNameSpace();
                ++depth;
                break;
            }
            case QV_QuorinTagEndElement:
                if (current == nullptr) {
                    bad = true;
                    break;
                }
                parser.ReadUChar();
                current->xboEndElement();
                current = current->getParent();
                inherited = current != nullptr ? current->getNameSpace() : nullptr;
                --depth;
                break;
            case QV_QuorinTagNameSpace: {
                parser.ReadUChar();
                const QVPSAtom* a = ReadAtom(parser);
                const QVPSAtom* b = ReadAtom(parser);
                std::u16string name;
                parser.GetUnicodeString(name);
                if (!a->GetName().empty()) {
                    if (b->GetName().empty() || !QV_XMLIsPrefix(b) || QV_XMLIsReservedBinding(b, name.c_str())) {
                        bad = true;
                        break;
                    }
                    prefixTable.addNameSpace(b, XMLPD_URI(name.c_str()));
                } else if (name.empty()) {
                    inherited = nullptr;   // the writer's declaration of "no namespace"
                } else {
                    inherited = prefixTable.addDefaultNameSpace(XMLPD_URI(name.c_str()));
                }
                break;
            }
            case QV_QuorinTagText: {
                if (current == nullptr) {
                    bad = true;
                    break;
                }
                parser.ReadUChar();
                std::u16string text;
                parser.GetUnicodeString(text);
                current->getText().SetValue(text);
                break;
            }
            default:
                bad = true;
                break;
            }
        }
    } catch (const BadRecord&) {
        bad = true;
    }
    if (current != nullptr)
        bad = true;   // the data ended inside an element
    if (bad) {
        QVS_TRACE_SYSTEM(QVS::TRACE_STRUCTURE, "QV_QuorinParser::ParseQuorin: Incorrect xmlTag");
        return nullptr;
    }
    return root.release();
}

bool QV_QuorinParser::GetXMLString(std::u16string& out)
{
    uint8_t tag = PeekUChar();
    switch (tag & 0x1F) {
    case 0x00: {
        std::vector<double> values;
        GetDoubleArray2(values);
        std::string text;
        for (size_t i = 0; i < values.size(); ++i) {
            if (i > 0)
                text += ' ';
            text += formatReal(values[i]);
        }
        out = widen(text);
        return true;
    }
    case 0x01: {
        bool value = false;
        GetBoolean(value);
        out = value ? u"true" : u"false";
        return true;
    }
    case 0x02: {
        uint32_t value = 0;
        GetUnsignedLong(value);
        out = widen(std::to_string(value));
        return true;
    }
    case 0x03: {
        int32_t value = 0;
        GetSignedLong(value);
        out = widen(std::to_string(value));
        return true;
    }
    case 0x04: {
        double value = 0;
        GetDouble(value);
        out = widen(formatReal(value));
        return true;
    }
    case 0x05: {
        uint32_t value = 0;
        std::u16string unused;
        GetDate(value, unused);
        out = widen(XMLPD_Date::FormatText(value));
        return true;
    }
    case 0x06: {
        uint32_t value = 0;
        std::u16string unused;
        GetDateTime(value, unused);
        out = widen(XMLPD_Time::FormatText(value));
        return true;
    }
    case 0x07:
    case 0x12: {
        QVPSAtomRef atom;
        GetAtom(atom, QVPSKeyMgr::Instance());
        out = decodeAtomName(atom.GetName());
        return true;
    }
    case 0x10: {
        std::string bytes;
        GetASCIIString(bytes);
        out = widen(bytes);
        return true;
    }
    case 0x11: {
        std::string bytes;
        GetBinaryString(bytes);
        std::string text;
        Base64WriteBinaryText(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                              [&text](const char* chunk, unsigned n) { text.append(chunk, n); });
        out = widen(text);
        return true;
    }
    case 0x13: {
        std::u16string text;
        GetUnicodeString(text);
        out.swap(text);
        return true;
    }
    default:
        QVS_TRACE_SYSTEM(QVS::TRACE_CHECK, "QV_QuorinParser::GetXMLString unimplemented conversion");
        SkipUnknown();
        return false;
    }
}

/*
 * Reads a binary Quorin record stream into a tree of QV_XMLBasedObject. ParseQuorin dispatches on
 * each tag byte: it creates and nests elements, applies namespace records to prefixTable and to
 * the inherited default, and sets element text. An unexpected record, a second root, too deep a
 * nesting or an unclosed element gives nullptr. Names are a prefix atom followed by a local atom,
 * and short atom references are decoded directly from the read window. GetXMLString turns one
 * typed value record into its XML text.
 */
#include "xml/inc/QV_QuorinParser.h"

#include <memory>
#include <vector>

#include "psutil/QVPSException.h"
#include "psutil/QVPSKeyMgr.h"
#include "util/Tracer.h"
#include "xml/XMLPD_Support.h"
#include "xml/inc/Base64Encoder.h"
#include "xml/inc/QV_QuorinWriter.h"
#include "xml/inc/QV_XMLBasedObjectParser.h"
#include "xml/inc/QV_XMLBasedObject.h"
#include "xml/inc/QV_XMLDocNameSpaceMgr.h"
#include "xml/inc/QV_XMLElementCreation.h"
#include "xml/inc/QV_XMLNameCheck.h"
#include "xml/inc/QV_XMLObjectPool.h"
#include "xml/inc/QV_XMLQNameUtil.h"
#include "xml/inc/XMLPD_Date.h"
#include "xml/inc/XMLPD_Time.h"
#include "xml/inc/XMLPD_URI.h"

QV_QuorinParser::QV_QuorinParser(QVPS_InputStream& stream, QV_XMLDocNameSpaceMgr& prefixTable)
    : QVPSBinDataReader(stream), prefixTable(&prefixTable), emptyAtom(EmptyAtom())
{
}

// Two encodings are recognized: the single kAtom byte for the empty atom, and a two-byte reference
// whose second byte indexes atomsByNumber. Anything else returns null with p unmoved, and the
// caller falls back to ReadAtom. The caller must ensure that two bytes are readable.
const QVPSAtom* QV_QuorinParser::AtomInPlace(const uint8_t*& p) const
{
    if (p[0] == QVPSBinDataIO::kAtom) {
        p += 1;
        return emptyAtom;
    }
    if (p[0] == (QVPSBinDataIO::kAtomRef | 0x20) && p[1] < atomsByNumber.size()) {
        const QVPSAtom* atom = atomsByNumber[p[1]];
        p += 2;
        return atom;
    }
    return nullptr;
}

const QVPSAtom* QV_QuorinParser::ReadNameAtom()
{
    if (available >= 2) {
        const uint8_t* p = cursor;
        if (const QVPSAtom* atom = AtomInPlace(p)) {
            Consume(static_cast<uint32_t>(p - cursor));
            return atom;
        }
    }
    return ReadAtom(*this);
}

QV_XMLQName QV_QuorinParser::ReadName(const QV_XMLNameSpace* emptyPrefixNameSpace)
{
    const QVPSAtom* prefix = nullptr;
    return ReadName(emptyPrefixNameSpace, prefix);
}

QV_XMLQName QV_QuorinParser::ReadName(const QV_XMLNameSpace* emptyPrefixNameSpace, const QVPSAtom*& prefix)
{
    prefix = nullptr;
    const QVPSAtom* local = nullptr;
    // Both atoms in place where they cannot reach the window's end.
    const uint8_t* p = cursor;
    // More than 4 bytes available keeps both in-place reads, at most 2 bytes each, inside the
    // window. If only the prefix matched, its bytes are consumed and the local name is read the
    // slow way.
    if (available > 4 && (prefix = AtomInPlace(p)) != nullptr && (local = AtomInPlace(p)) != nullptr) {
        Consume(static_cast<uint32_t>(p - cursor));
    } else {
        if (prefix != nullptr)
            Consume(static_cast<uint32_t>(p - cursor));
        else
            prefix = ReadNameAtom();
        local = ReadNameAtom();
    }
    // BadRecord thrown here is caught in ParseQuorin and turned into a null result.
    if (!QV_XMLIsPrefix(prefix) || !QV_XMLIsNCName(local))
        throw BadRecord();
    return prefixTable->getName(prefix, local, emptyPrefixNameSpace);
}

QV_XMLQName QV_QuorinParser::ReadAttributeName(const QV_XMLNameSpace* elementNameSpace)
{
    const QVPSAtom* prefix = nullptr;
    QV_XMLQName name = ReadName(elementNameSpace, prefix);
    // The name is refused when attributeNames rejects it. That set is cleared at each start
    // element, so the check covers one element's attributes.
    if (!QV_XMLIsWritableAttributeName(name, elementNameSpace) || !attributeNames.insertWritten(name, prefix))
        throw BadRecord();
    return name;
}

QV_XMLBasedObject* QV_QuorinParser::ParseQuorin(QVPS_InputStream& stream, QV_XMLDocNameSpaceMgr& prefixTable)
{
    // The tree's objects come through this thread's own lists; the root
    // (deleted on failure) goes before them.
    QV_XMLObjectPool::ThreadCache cache;
    QV_QuorinParser parser(stream, prefixTable);
    std::unique_ptr<QV_XMLBasedObject> root;
    QV_XMLBasedObject* current = nullptr;
    const QV_XMLNameSpace* inherited = nullptr;
    unsigned depth = 0;
    bool bad = false;
    std::u16string text;   // reused: each element keeps a copy of its size

    // A stream written by QV_QuorinWriter has exactly one top-level element
    // and closes every start; anything else is answered as a bad record.
    try {
        while (!bad && parser.Available() > 0) {
            switch (parser.PeekUChar()) {
            case QV_QuorinTagStartElement: {
                // A start after the root has closed would be a second top-level element.
                if ((current == nullptr && root) || depth >= QV_XMLMaxDepth) {
                    bad = true;
                    break;
                }
                parser.ReadUChar();
                QV_XMLQName name = parser.ReadName(inherited);
                if (QV_XMLIsXMLNSNameSpace(name.getNameSpace())) {
                    bad = true;
                    break;
                }
                // QV_XMLCreateElement is handed the parser, so the attribute name set must be
                // empty before it runs.
                parser.attributeNames.clear();
                std::unique_ptr<QV_XMLBasedObject> object(QV_XMLCreateElement(name, parser));
                if (!object) {
                    bad = true;
                    break;
                }
                QV_XMLBasedObject* added = object.get();
                // A child is owned by its parent once added. The root stays in root until success,
                // so a failure deletes it.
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
                // Closing the root leaves current null, so any later start is refused as a second
                // root.
                current = current->getParent();
                inherited = current != nullptr ? current->getNameSpace() : nullptr;
                --depth;
                break;
            // A non-empty first atom binds the prefix in the second atom to the URI. An empty
            // first atom sets the default namespace, and an empty URI means none. Either change
            // applies to the next start record through inherited.
            case QV_QuorinTagNameSpace: {
                parser.ReadUChar();
                const QVPSAtom* a = ReadAtom(parser);
                const QVPSAtom* b = ReadAtom(parser);
                std::u16string name;
                parser.GetUnicodeString(name);
                if (!QV_XMLIsCharacterText(name)) {
                    bad = true;
                    break;
                }
                if (!a->GetName().empty()) {
                    const XMLPD_URI uri(name.c_str());
                    if (b->GetName().empty() || !QV_XMLIsPrefix(b) || QV_XMLIsReservedBinding(b, uri)) {
                        bad = true;
                        break;
                    }
                    prefixTable.addNameSpace(b, uri);
                } else if (name.empty()) {
                    inherited = nullptr;   // the writer's declaration of "no namespace"
                } else {
                    const XMLPD_URI uri(name.c_str());
                    if (QV_XMLIsReservedDefault(uri)) {
                        bad = true;
                        break;
                    }
                    inherited = prefixTable.addDefaultNameSpace(uri);
                }
                break;
            }
            case QV_QuorinTagText: {
                if (current == nullptr) {
                    bad = true;
                    break;
                }
                parser.ReadUChar();
                parser.GetUnicodeString(text);
                // text is reused across records; each element's SetValue keeps its own value.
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
    // Reaching the end with an element still open is refused as well.
    if (current != nullptr)
        bad = true;   // the data ended inside an element
    if (bad) {
        QVS_TRACE_SYSTEM(QVS::TRACE_STRUCTURE, "QV_XMLBasedObjectParser", 595,
                         "QV_QuorinParser::ParseQuorin: Incorrect xmlTag");
        return nullptr;
    }
    return root.release();
}

bool QV_QuorinParser::GetXMLString(std::u16string& out)
{
    uint8_t tag = PeekUChar();
    // The low five bits of the tag pick the value type.
    switch (tag & 0x1F) {
    case 0x00: {
        std::vector<double> values;
        // The array's numbers are joined by single spaces.
        GetDoubleArray2(values);
        std::string text;
        for (size_t i = 0; i < values.size(); ++i) {
            if (i > 0)
                text += ' ';
            text += XMLPD_Support::FormatNumber(values[i]);
        }
        out = XMLPD_Support::WidenLatin1(text);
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
        out = XMLPD_Support::WidenLatin1(std::to_string(value));
        return true;
    }
    case 0x03: {
        int32_t value = 0;
        GetSignedLong(value);
        out = XMLPD_Support::WidenLatin1(std::to_string(value));
        return true;
    }
    case 0x04: {
        double value = 0;
        GetDouble(value);
        out = XMLPD_Support::WidenLatin1(XMLPD_Support::FormatNumber(value));
        return true;
    }
    case 0x05: {
        uint32_t value = 0;
        std::u16string unused;
        GetDate(value, unused);
        out = XMLPD_Support::WidenLatin1(XMLPD_Date::FormatText(value));
        return true;
    }
    case 0x06: {
        uint32_t value = 0;
        std::u16string unused;
        GetDateTime(value, unused);
        out = XMLPD_Support::WidenLatin1(XMLPD_Time::FormatText(value));
        return true;
    }
    case 0x07:
    // Both tags carry an atom whose name is stored as modified UTF-8.
    case 0x12: {
        QVPSAtomRef atom;
        GetAtom(atom, QVPSKeyMgr::Instance());
        out = XMLPD_Support::DecodeModifiedUTF8(atom.GetName());
        return true;
    }
    case 0x10: {
        std::string bytes;
        GetASCIIString(bytes);
        out = XMLPD_Support::WidenLatin1(bytes);
        return true;
    }
    case 0x11: {
        std::string bytes;
        GetBinaryString(bytes);
        std::string text;
        // Bytes become their decimal count, a space and base64 with no final break: "Man" gives "3
        // TWFu".
        Base64WriteBinaryText(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                              [&text](const char* chunk, unsigned n) { text.append(chunk, n); });
        out = XMLPD_Support::WidenLatin1(text);
        return true;
    }
    case 0x13:
        // ReadUChar consumes the tag and passes it on.
        ReadUnicodeString(ReadUChar(), out);   // into the caller's buffer, which it may reuse
        return true;
    default:
        QVS_TRACE_SYSTEM(QVS::TRACE_CHECK, "QV_XMLBasedObjectParser", 515,
                         "QV_QuorinParser::GetXMLString unimplemented conversion");
        // Unknown records are skipped so the next read starts at a record boundary, and false
        // tells the caller no text was produced.
        SkipUnknown();
        return false;
    }
}

/*
 * Turns name text into atoms and atoms back into name text. Narrow and UTF-16 text split at the
 * first colon into a prefix atom and a local atom; null or empty input gives the empty atom rather
 * than a null pointer. Writing a qualified name, in text or binary form, takes a current
 * namespace: a name in that namespace, or in none, goes out without a prefix.
 */
#include "xml/inc/QV_XMLQNameUtil.h"

#include <cstring>
#include <string>

#include "psio/QVPSBinDataReader.h"
#include "psio/QVPSBinDataWriter.h"
#include "psio/QVPS_OutputWriter.h"
#include "psutil/QVPSAtom.h"
#include "psutil/QVPSKeyMgr.h"
#include "xml/inc/QV_XMLNameSpace.h"
#include "xml/inc/QV_XMLWriter.h"

QV_XMLSplitName SplitQName(const char* text, unsigned length)
{
    QVPSAtomMgr& atoms = QVPSKeyMgr::Instance();
    // memchr looks only within length, so the text need not be zero-terminated; "a:b:c" splits
    // into prefix "a" and local name "b:c".
    const void* colon = text != nullptr ? std::memchr(text, ':', length) : nullptr;
    if (colon == nullptr)
        return {EmptyAtom(), atoms.FromString(text, length).Get()};
    // The local part starts one past the colon, and its length drops the prefix and the colon:
    // "ab:c" with length 4 gives prefix length 2 and local length 1.
    unsigned prefixLength = static_cast<unsigned>(static_cast<const char*>(colon) - text);
    return {atoms.FromString(text, prefixLength).Get(),
            atoms.FromString(text + prefixLength + 1, length - prefixLength - 1).Get()};
}

QV_XMLSplitName SplitQNameW(const char16_t* text, unsigned length)
{
    unsigned colon = 0;
    while (colon < length && text[colon] != u':')
        ++colon;
    // The scan stopped at length, so no colon was found and the whole text is the local name.
    if (colon == length)
        return {EmptyAtom(), AtomFromXMLChN(text, length)};
    return {AtomFromXMLChN(text, colon), AtomFromXMLChN(text + colon + 1, length - colon - 1)};
}

const QVPSAtom* AtomFromString(const char* text)
{
    if (text == nullptr)
        return EmptyAtom();
    return QVPSKeyMgr::Instance().FromString(text, static_cast<uint32_t>(std::strlen(text))).Get();
}

const QVPSAtom* AtomFromXMLCh(const char16_t* text)
{
    // A null text counts as length 0, which AtomFromXMLChN turns into the empty atom.
    const size_t length = text != nullptr ? std::char_traits<char16_t>::length(text) : 0;
    return AtomFromXMLChN(text, static_cast<unsigned>(length));
}

const QVPSAtom* AtomFromXMLChN(const char16_t* text, unsigned length)
{
    if (text == nullptr || length == 0)
        return EmptyAtom();
    return QVPSKeyMgr::Instance().FromWideString(std::u16string(text, length)).Get();
}

const QVPSAtom* EmptyAtom()
{
    return &QVPSAtom::Empty();
}

const std::string& AtomText(const QVPSAtom* atom)
{
    // A null atom reads as the empty atom's text, so callers always get a usable reference.
    return (atom != nullptr ? atom : EmptyAtom())->name;
}

namespace {

// The prefix shown for a name relative to the current namespace, or null.
const QVPSAtom* shownPrefix(const QV_XMLQName& name, const QV_XMLNameSpace* current)
{
    if (name.nameSpace == nullptr || name.nameSpace == current)
        return nullptr;
    const QVPSAtom* prefix = name.nameSpace->getPrefix();
    // A prefix with id 0 is treated like a missing one, and the name goes out bare.
    return prefix != nullptr && prefix->id != 0 ? prefix : nullptr;
}

}  // namespace

std::string QNameToString(const QV_XMLQName& name, const QV_XMLNameSpace* current)
{
    std::string out;
    if (const QVPSAtom* prefix = shownPrefix(name, current)) {
        out = prefix->name;
        out += ':';
    }
    out += AtomText(name.localName);
    return out;
}

const QVPSAtom* ReadAtom(QVPSBinDataReader& reader)
{
    QVPSAtomRef atom;
    reader.GetAtom(atom, QVPSKeyMgr::Instance());
    return atom.Get();
}

void WriteAtomBin(const QVPSAtom* atom, QVPSBinDataWriter& writer)
{
    writer.PutAtom(QVPSAtomRef(atom));
}

void WriteQNameBin(const QV_XMLQName& name, QVPSBinDataWriter& writer, const QV_XMLNameSpace* current)
{
    const QVPSAtom* prefix = EmptyAtom();
    // Unlike shownPrefix, this keeps whatever getPrefix returns, id 0 included; a reader always
    // finds two atoms, prefix then local name.
    if (name.nameSpace != nullptr && name.nameSpace != current)
        prefix = name.nameSpace->getPrefix();
    WriteAtomBin(prefix, writer);
    WriteAtomBin(name.localName, writer);
}

void WriteQNameText(const QV_XMLQName& name, QV_XMLWriter& writer, const QV_XMLNameSpace* current)
{
    // The same bytes as QNameToString, without building the string.
    if (const QVPSAtom* prefix = shownPrefix(name, current)) {
        // writeName rewrites an encoded surrogate pair to four UTF-8 bytes; other bytes go out as
        // they are.
        writer.writeName(prefix->name.data(), static_cast<unsigned>(prefix->name.size()));
        writer.writeName(":", 1);
    }
    const std::string& local = AtomText(name.localName);
    writer.writeName(local.data(), static_cast<unsigned>(local.size()));
}

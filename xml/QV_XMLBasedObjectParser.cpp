/*
 * Reads an object tree from memory or a stream, and writes one back out. The form of the input is
 * told by its header magic: compressed binary is inflated through a flate filter, running on a
 * worker thread where allowed, plain binary goes straight to the binary reader, and anything else
 * is parsed as XML text. Each parse gets a fresh prefix table with "xml" bound. A missing root or
 * one of the wrong class is traced and gives nullptr, and any other root is handed to the caller.
 * Writing chooses the binary writer or a UTF-8 XML writer by flag and calls treeDone once the tree
 * is written.
 */
#include "xml/inc/QV_XMLBasedObjectParser.h"

#include <memory>

#include "psio/QVPS_Flate_DecodeFilter.h"
#include "psio/QVPS_InputStream.h"
#include "psio/QVPS_StringInputStream.h"
#include "psio/QVPS_StringOutputStream.h"
#include "psio/QVPS_UTF8OutputWriter.h"
#include "psio/QVPS_WorkerThread.h"
#include "util/Exceptions.h"
#include "util/Tracer.h"
#include "xml/inc/QV_QuorinParser.h"
#include "xml/inc/QV_QuorinWriter.h"
#include "xml/inc/QV_XMLBasedObject.h"
#include "xml/inc/QV_XMLBasedObject_DocumentHandler.h"
#include "xml/inc/QV_XMLDocNameSpaceMgr.h"
#include "xml/inc/QV_XMLNameCheck.h"
#include "xml/inc/QV_XMLQNameUtil.h"
#include "xml/inc/QV_XMLWriter.h"
#include "xml/inc/XMLPD_URI.h"

namespace {

enum class Form { None, Plain, Compressed };

// Tests one magic on the block; a match consumes the header. A wrong major
// version is a failure of the whole parse.
bool checkHeader(QVPS_InputBlock& block, std::string_view magic)
{
    bool matched = false;
    bool versionIs2 = false;
    // MatchHeader reports whether the magic matched and whether the major version is 2.
    block.MatchHeader(std::string(magic), matched, versionIs2);
    if (matched && !versionIs2) {
        QVS_TRACE_SYSTEM(QVS::TRACE_STRUCTURE, "QV_XMLBasedObjectParser", 611,
                         "QV_QuorinParser::QV_QuorinParser: Incorrect MajorVersion");
        throw QVS::Exception(u"QV_QuorinParser::QV_QuorinParser: Incorrect MajorVersion");
    }
    return matched;
}

// The prefix "xml" is bound by definition (xml:lang, xml:space); documents
// use it without declaring it.
void bindXmlPrefix(QV_XMLDocNameSpaceMgr& prefixTable)
{
    static const XMLPD_URI uri(QV_XMLNameSpaceNameOfXML);
    static const QVPSAtom* prefix = AtomFromString("xml");
    prefixTable.addNameSpace(prefix, uri);
}

// Compressed bytes past which inflate runs on a worker thread ahead of the
// binary reader.
const uint32_t kInflateWorkerThreshold = 32 * 1024;

Form detectForm(QVPS_InputStream& stream)
{
    QVPS_InputBlock block(stream, true);
    // The compressed magic is tested before the plain one.
    if (checkHeader(block, QV_QuorinZipMagic))
        return Form::Compressed;
    if (checkHeader(block, QV_QuorinMagic))
        return Form::Plain;
    return Form::None;
}

// readAhead: the stream may be read by a worker thread; XML text is, from
// parseAheadFrom bytes on.
QV_XMLBasedObject* parseFromStream(QVPS_InputStream& stream, const QV_XMLQName& expectedClass, bool readAhead,
                                   uint64_t parseAheadFrom);

}  // namespace

QV_XMLBasedObject* XMLParseFromBuffer(const void* data, int length, const QV_XMLQName& expectedClass,
                                      uint64_t parseAheadFrom)
{
    // A negative length, or a null pointer with bytes to read, gives nullptr; a null pointer with
    // length 0 reads as empty input.
    if (length < 0 || (data == nullptr && length > 0))
        return nullptr;
    QVPS_StringInputStream stream(data, static_cast<uint32_t>(length), false);
    // Memory nothing else reads while the parse runs: a worker may inflate
    // or parse it.
    return parseFromStream(stream, expectedClass, true, parseAheadFrom);
}

QV_XMLBasedObject* XMLParseFromInputStream(QVPS_InputStream& stream, const QV_XMLQName& expectedClass)
{
    // A stream is read only on this thread, and UINT64_MAX keeps XML from ever being parsed ahead.
    return parseFromStream(stream, expectedClass, false, UINT64_MAX);
}

namespace {

QV_XMLBasedObject* parseFromStream(QVPS_InputStream& stream, const QV_XMLQName& expectedClass, bool readAhead,
                                   uint64_t parseAheadFrom)
{
    const Form form = detectForm(stream);
    std::unique_ptr<QV_XMLBasedObject> root;
    {
        QV_XMLDocNameSpaceMgr prefixTable;
        bindXmlPrefix(prefixTable);
        if (form == Form::Compressed) {
            QVPS_Flate_DecodeFilter filter(&stream, false, 8192);
            // A worker thread is used only with read-ahead allowed and more than one processor.
            if (readAhead && QVPS_WorkerThread::SeveralProcessors())
                filter.UseWorkerAbove(kInflateWorkerThreshold);
            root.reset(QV_QuorinParser::ParseQuorin(filter, prefixTable));
        } else if (form == Form::Plain) {
            root.reset(QV_QuorinParser::ParseQuorin(stream, prefixTable));
        } else {
            QV_XMLBasedObject_DocumentHandler handler;
            root.reset(handler.parse(stream, prefixTable, readAhead ? parseAheadFrom : UINT64_MAX));
        }
    }
    // The label only tells XML input from binary input in the traces.
    const char* label = form == Form::None ? "(XML)" : "(BIN)";
    if (!root) {
        QVS_TRACE_SYSTEM(QVS::TRACE_STRUCTURE, "QV_XMLBasedObjectParser", 667,
                         "XMLParseFromInputStream " << label << " Null Object "
                                                    << "Expected: " << QNameToString(expectedClass));
        return nullptr;
    }
    if (!root->xboIsA(expectedClass)) {
        QVS_TRACE_SYSTEM(QVS::TRACE_STRUCTURE, "QV_XMLBasedObjectParser", 659,
                         "XMLParseFromInputStream " << label << " ClassName Mismatch "
                                                    << "Expected: " << QNameToString(expectedClass)
                                                    << " Found: " << QNameToString(root->getClassID()));
        return nullptr;
    }
    // The caller owns the returned tree.
    return root.release();
}

}  // namespace

std::string XMLWriteToString(const QV_XMLBasedObject& root, int flags)
{
    QVPS_StringOutputStream stream(65536, 8192);
    XMLWriteToOutputStream(stream, root, flags);
    return stream.Str();
}

void XMLWriteToOutputStream(QVPS_OutputStream& stream, const QV_XMLBasedObject& root, int flags)
{
    // The overload without a hook passes one that does nothing.
    XMLWriteToOutputStream(stream, root, flags, [] {});
}

void XMLWriteToOutputStream(QVPS_OutputStream& stream, const QV_XMLBasedObject& root, int flags,
                            const std::function<void()>& treeDone)
{
    if (flags & QV_XMLWriteBinary) {
        QV_QuorinWriter writer(stream, flags);
        root.xboWriteBinary(writer);
        // In binary form, treeDone runs after the tree is written and before the writer finishes.
        treeDone();
        writer.finish();
    } else {
        QV_XMLWriter writer(new QVPS_UTF8OutputWriter(&stream, false), true, flags, true);
        root.xboWriteXML(writer);
        // In XML form, the writer is closed before treeDone runs.
        writer.close();
        treeDone();
    }
}

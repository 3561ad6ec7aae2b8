#include "xml/inc/QV_XMLBasedObject_DocumentHandler.h"

#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/framework/XMLAttDefList.hpp>
#include <xercesc/framework/XMLAttr.hpp>
#include <xercesc/framework/XMLElementDecl.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/AttributeList.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>

#include "platform/CriticalSection.h"
#include "psio/QVPS_ChunkQueue.h"
#include "psio/QVPS_InputStream.h"
#include "psio/QVPS_WorkerThread.h"
#include "util/Initialize.h"
#include "util/StringUtils.h"
#include "util/Tracer.h"
#include "xml/inc/QV_XMLAttributeList.h"
#include "xml/inc/QV_XMLBasedObjectParser.h"
#include "xml/inc/QV_XMLBasedObject.h"
#include "xml/inc/QV_XMLDocNameSpaceMgr.h"
#include "xml/inc/QV_XMLDocumentBudget.h"
#include "xml/inc/QV_XMLElementCreation.h"
#include "xml/inc/QV_XMLNameCheck.h"
#include "xml/inc/QV_XMLObjectPool.h"
#include "xml/inc/QV_XMLQNameUtil.h"
#include "xml/inc/QV_XMLSAXEventQueue.h"
#include "xml/inc/QV_XMLXercesStreams.h"
#include "xml/inc/XMLPD_URI.h"

namespace X = XERCES_CPP_NAMESPACE;

namespace {

// Entity expansions one document may make. Real documents use a handful; a
// document that nests entities to blow up ("billion laughs") hits the limit
// long before it costs noticeable time or memory.
constexpr XMLSize_t kEntityExpansionLimit = 10000;

// Memory the parser may hold for one document, in bytes: a floor for its
// own tables, plus eight bytes per unit of the document's budget. Attribute
// values, defaults from the DTD included, are built whole inside the parser
// before the handler sees them: a UTF-16 unit is two bytes, the buffer that
// collects a value doubles as it grows (old and new buffer live at once),
// and the value is copied once more into the attribute list. Without this
// bound the expansion count alone would let a few long entities referenced
// thousands of times in one attribute ("quadratic blowup") fill gigabytes.
constexpr uint64_t kParserMemoryFloor = uint64_t(16) << 20;
constexpr uint64_t kParserBytesPerBudgetUnit = 8;

// Chunks of events the parser may run ahead of the tree builder.
constexpr size_t kQueuedEventChunks = 8;

// The parser on the worker thread rejected the document.
struct ParserFailed {};

// Ends the parse the way a parser error does: the document is rejected.
[[noreturn]] void refuse(const char16_t* message)
{
    throw X::SAXParseException(message, u"", u"", 0, 0);
}

// The parser's allocator for one document: counts the bytes it holds and
// refuses to go past the limit, as it refuses when the system has no more
// (the parser's allocators report both as OutOfMemoryException). Once it has
// refused, it lets the parser unwind freely; the handler then rejects the
// document. A parser that ran out of memory does not free all it held: what
// is left goes with the allocator.
class BoundedParserMemory : public X::MemoryManager {
public:
    BoundedParserMemory() = default;
    BoundedParserMemory(const BoundedParserMemory&) = delete;
    BoundedParserMemory& operator=(const BoundedParserMemory&) = delete;
    ~BoundedParserMemory() override
    {
        while (blocks.next != &blocks)
            release(blocks.next);
    }

    void setLimit(uint64_t bytes)
    {
        limit = bytes;
        refused = false;
    }
    bool hasRefused() const { return refused; }

    X::MemoryManager* getExceptionMemoryManager() override { return X::XMLPlatformUtils::fgMemoryManager; }

    void* allocate(XMLSize_t size) override
    {
        if (!refused && (size > limit || held > limit - size)) {
            refused = true;
            throw X::OutOfMemoryException();
        }
        Header* block;
        try {
            // Some of the parser's tables grow with the document (the
            // children of an element while it is open): large ones live
            // apart from the heap.
            block = static_cast<Header*>(QV_XMLObjectPool::AllocateBuffer(sizeof(Header) + size));
        } catch (const std::bad_alloc&) {
            refused = true;
            throw X::OutOfMemoryException();
        }
        block->size = size;
        block->prev = &blocks;
        block->next = blocks.next;
        blocks.next->prev = block;
        blocks.next = block;
        held += size;
        return block + 1;
    }

    void deallocate(void* p) override
    {
        if (p != nullptr)
            release(static_cast<Header*>(p) - 1);
    }

private:
    // Before each block, keeping it aligned for any type.
    struct alignas(std::max_align_t) Header {
        Header* prev;
        Header* next;
        XMLSize_t size;
    };

    void release(Header* block)
    {
        held -= block->size;
        block->prev->next = block->next;
        block->next->prev = block->prev;
        QV_XMLObjectPool::FreeBuffer(block, sizeof(Header) + block->size);
    }

    Header blocks{&blocks, &blocks, 0};   // the blocks held, in a ring
    uint64_t limit = kParserMemoryFloor;
    uint64_t held = 0;
    bool refused = false;
};

// The SAX parser, charging each start tag for the work the parser does on
// it beyond reading its text before the tag reaches the handler.
class TagChargingSAXParser : public X::SAXParser {
public:
    using X::SAXParser::SAXParser;

    void startElement(const X::XMLElementDecl& decl, const unsigned int uriId, const XMLCh* const prefix,
                      const X::RefVectorOf<X::XMLAttr>& attributes, const XMLSize_t count, const bool isEmpty,
                      const bool isRoot) override
    {
        uint64_t specified = 0;
        for (XMLSize_t i = 0; i < count; ++i)
            specified += attributes.elementAt(i)->getSpecified() ? 1 : 0;
        const uint64_t declared = decl.hasAttDefs() ? decl.getAttDefList().getAttDefCount() : 0;
        if (!QV_XMLDocumentBudget::TakeStartTag(specified, declared))
            refuse(u"start tags cost the parser too much");
        X::SAXParser::startElement(decl, uriId, prefix, attributes, count, isEmpty, isRoot);
    }
};

std::atomic<bool> platformReady{false};

QVPlatform::CriticalSection& platformLock()
{
    static QVPlatform::CriticalSection lock(0);
    return lock;
}

void terminatePlatform()
{
    X::XMLPlatformUtils::Terminate();
    platformReady.store(false);
}

void initializePlatform()
{
    if (platformReady.load(std::memory_order_acquire))
        return;
    QVPlatform::CriticalSection& lock = platformLock();
    lock.enter();
    try {
        if (!platformReady.load(std::memory_order_relaxed)) {
            X::XMLPlatformUtils::Initialize("en_US");
            static QVS::CleanupEntry entry;
            QVS::registerCleanup(entry, terminatePlatform);
            platformReady.store(true, std::memory_order_release);
        }
    } catch (...) {
        lock.leave();
        throw;
    }
    lock.leave();
}

bool isBlank(XMLCh c)
{
    return c == 0x09 || c == 0x0A || c == 0x0D || c == 0x20;
}

}  // namespace

// ---------------------------------------------------------------------------

void QV_XMLBasedObject_ErrorHandler::keepTraces()
{
    keep = true;
}

void QV_XMLBasedObject_ErrorHandler::endKeeping(bool traceThem)
{
    keep = false;
    if (traceThem)
        for (const auto& [line, text] : kept)
            QVS_TRACE_SYSTEM(QVS::TRACE_STRUCTURE, "QV_XMLBasedObjectParser", line, text);
    kept.clear();
}

void QV_XMLBasedObject_ErrorHandler::trace(int32_t line, const char* kind, const X::SAXParseException& exc)
{
    if (!keep) {
        QVS_TRACE_SYSTEM(QVS::TRACE_STRUCTURE, "QV_XMLBasedObjectParser", line,
                         kind << QVS::toNarrow(exc.getMessage()));
    } else if (QVS::systemTracerFor(QVS::TRACE_STRUCTURE) != nullptr) {
        kept.emplace_back(line, kind + QVS::toNarrow(exc.getMessage()));
    }
}

void QV_XMLBasedObject_ErrorHandler::warning(const X::SAXParseException&)
{
}

void QV_XMLBasedObject_ErrorHandler::error(const X::SAXParseException& exc)
{
    trace(244, "XercesError ", exc);
    throw X::SAXParseException(exc);
}

void QV_XMLBasedObject_ErrorHandler::fatalError(const X::SAXParseException& exc)
{
    trace(253, "XercesFatalError ", exc);
    throw X::SAXParseException(exc);
}

void QV_XMLBasedObject_ErrorHandler::resetErrors()
{
}

X::InputSource* QV_XMLBasedObject_EntityResolver::resolveEntity(const XMLCh*, const XMLCh* systemId)
{
    static const XMLByte nothing[1] = {0};
    return new X::MemBufInputSource(nothing, 0, systemId != nullptr ? systemId : u"", false);
}

// ---------------------------------------------------------------------------

QV_XMLBasedObject_DocumentHandler::QV_XMLBasedObject_DocumentHandler()
{
    initializePlatform();
    std::unique_ptr<X::SecurityManager> security(new X::SecurityManager());
    security->setEntityExpansionLimit(kEntityExpansionLimit);
    std::unique_ptr<BoundedParserMemory> memory(new BoundedParserMemory());
    std::unique_ptr<X::SAXParser> made(new TagChargingSAXParser(nullptr, memory.get(), nullptr));
    made->setValidationScheme(X::SAXParser::Val_Never);
    made->setDoNamespaces(false);
    made->setDoSchema(false);
    made->setExitOnFirstFatalError(true);
    made->setLoadExternalDTD(false);
    made->setDisableDefaultEntityResolution(true);
    made->setEntityResolver(&entityResolver);
    made->setSecurityManager(security.get());
    made->setDocumentHandler(this);
    made->setErrorHandler(&errorHandler);
    parser = made.release();
    securityManager = security.release();
    parserMemory = memory.release();
}

QV_XMLBasedObject_DocumentHandler::~QV_XMLBasedObject_DocumentHandler()
{
    delete parser;
    delete securityManager;
    delete parserMemory;   // after the parser, which returns its blocks to it
    delete root;   // only a tree that parse() did not hand out
}

QV_XMLBasedObject* QV_XMLBasedObject_DocumentHandler::parse(QVPS_InputStream& stream, QV_XMLDocNameSpaceMgr& table,
                                                            uint64_t parseAheadFrom)
{
    QVPSStreamInputSource source(&stream, false, parserMemory);
    bool known = false;
    uint32_t size = stream.Size(known);
    const uint64_t inputBytes = known ? size : 0;
    QV_XMLDocumentBudget budget(inputBytes);
    BoundedParserMemory& memory = *static_cast<BoundedParserMemory*>(parserMemory);
    memory.setLimit(kParserMemoryFloor + kParserBytesPerBudgetUnit * QV_XMLDocumentBudget::ForInput(inputBytes));
    prefixTable = &table;
    root = current = nullptr;
    depth = 0;
    pendingText.clear();
    bool failed = false;
    try {
        const bool ahead = inputBytes >= parseAheadFrom && QVPS_WorkerThread::SeveralProcessors();
        if (!ahead || !parseOnWorker(source, inputBytes, failed))
            parser->parse(source);
    } catch (const X::SAXParseException&) {
        failed = true;
    } catch (const X::XMLException&) {
        failed = true;   // input the parser could not even start on
    } catch (const X::OutOfMemoryException&) {
        failed = true;   // the document needs more than its share of memory
    } catch (...) {
        prefixTable = nullptr;
        delete root;
        root = current = nullptr;
        throw;
    }
    prefixTable = nullptr;
    failed = failed || memory.hasRefused();
    QV_XMLBasedObject* result = root;
    root = current = nullptr;
    if (failed) {
        delete result;
        return nullptr;
    }
    return result;
}

bool QV_XMLBasedObject_DocumentHandler::parseOnWorker(X::InputSource& source, uint64_t inputBytes, bool& failed)
{
    // The parser's side of the work reads only its own state and the
    // stream; everything that builds the tree (and so the object pool, the
    // names, the document's budget for what it makes) stays on this thread.
    QVPS_ChunkQueue queue(kQueuedEventChunks, false);
    QV_XMLSAXEventRecorder recorder(queue);
    std::exception_ptr parserFailed;
    std::unique_ptr<QVPS_WorkerThread> worker;
    parser->setDocumentHandler(&recorder);
    errorHandler.keepTraces();
    try {
        parserFailed = std::make_exception_ptr(ParserFailed());
        worker.reset(new QVPS_WorkerThread([&] {
            // The work on start tags is charged where the parser does it.
            QV_XMLDocumentBudget tagWork(inputBytes);
            std::exception_ptr failure;
            try {
                parser->parse(source);
            } catch (const X::SAXParseException&) {
                failure = parserFailed;
            } catch (const X::XMLException&) {
                failure = parserFailed;
            } catch (const X::OutOfMemoryException&) {
                failure = parserFailed;
            } catch (...) {
                failure = std::current_exception();
            }
            try {
                // The events before a failure are handled first, as when
                // the handler gets them straight from the parser.
                recorder.Flush();
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
            if (failure)
                queue.Fail(failure);
            else
                queue.Close();
        }, queue));
    } catch (...) {
        // No thread to be had: the parse runs here as always.
        parser->setDocumentHandler(this);
        errorHandler.endKeeping(false);
        return false;
    }
    std::exception_ptr error;
    try {
        QV_XMLReplaySAXEvents(queue, *this);
    } catch (const ParserFailed&) {
        failed = true;
    } catch (...) {
        error = std::current_exception();
    }
    // Whatever stopped this side stops the parser at its next event.
    queue.Cancel();
    worker->Join();
    parser->setDocumentHandler(this);
    // What the parser met is traced as if met here; when this side stopped
    // first, the parser met it only on text it never had to read.
    errorHandler.endKeeping(failed);
    if (error)
        std::rethrow_exception(error);
    return true;
}

void QV_XMLBasedObject_DocumentHandler::flushText()
{
    if (pendingText.empty())
        return;
    size_t begin = 0;
    size_t end = pendingText.size();
    while (begin < end && isBlank(pendingText[begin]))
        ++begin;
    while (end > begin && isBlank(pendingText[end - 1]))
        --end;
    if (current != nullptr && end > begin) {
        XMLPD_WString& text = current->getText();
        // The first run is kept at its size; text in several runs (around
        // child elements) is joined in a growing string.
        if (!text.IsSet())
            text.Assign(pendingText.data() + begin, end - begin);
        else
            text.GetValue().append(pendingText, begin, end - begin);
    }
    pendingText.clear();
}

void QV_XMLBasedObject_DocumentHandler::characters(const XMLCh* chars, XMLSize_t length)
{
    // The parser hands one run of character data over in pieces (around
    // entity references, at buffer ends); the run is trimmed as a whole.
    if (current == nullptr)
        return;
    if (!QV_XMLDocumentBudget::Take(length, 0))
        refuse(u"document expands too far");
    pendingText.append(chars, length);
}

void QV_XMLBasedObject_DocumentHandler::endDocument()
{
    pendingText.clear();
    current = nullptr;
}

void QV_XMLBasedObject_DocumentHandler::endElement(const XMLCh*)
{
    flushText();
    if (current == nullptr)
        return;
    current->xboEndElement();
    current = current->getParent();
    if (depth > 0)
        --depth;
}

void QV_XMLBasedObject_DocumentHandler::ignorableWhitespace(const XMLCh*, XMLSize_t)
{
}

void QV_XMLBasedObject_DocumentHandler::processingInstruction(const XMLCh*, const XMLCh*)
{
}

void QV_XMLBasedObject_DocumentHandler::resetDocument()
{
    root = nullptr;
    current = nullptr;
}

void QV_XMLBasedObject_DocumentHandler::setDocumentLocator(const X::Locator*)
{
}

void QV_XMLBasedObject_DocumentHandler::startDocument()
{
}

void QV_XMLBasedObject_DocumentHandler::startElement(const XMLCh* name, X::AttributeList& attributes)
{
    flushText();
    if (depth >= QV_XMLMaxDepth)
        refuse(u"element nesting too deep");
    // Names are resolved as qualified names; one that is not (a leading
    // colon, two colons) would come out of the writers as another name.
    if (!QV_XMLIsQNameText(name))
        refuse(u"element name is not a qualified name");

    const QV_XMLNameSpace* inherited = current != nullptr ? current->getNameSpace() : nullptr;
    QV_XMLAttributeList list(attributes, *prefixTable, &nameCache, &attributeItems);
    const unsigned count = list.getLength();
    for (unsigned i = 0; i < count; ++i) {
        // Values come from entity references and DTD defaults as well as
        // from the text; together they stay within the document's budget.
        if (!QV_XMLDocumentBudget::Take(list.getValueLength(i), 0))
            refuse(u"document expands too far");
        if (!QV_XMLIsQNameText(list.getRawName(i)))
            refuse(u"attribute name is not a qualified name");
        if (!list.isNameSpaceDeclaration(i))
            continue;
        const XMLCh* raw = list.getRawName(i);
        QV_XMLSplitName split = nameCache.split(raw, list.getRawNameLength(i));
        const XMLCh* value = list.getValue(i);
        // As the binary reader does: XML 1.1 text may carry a character here
        // that XML 1.0 cannot, which the text writer would show by value, as
        // another namespace.
        if (!QV_XMLIsCharacterText(value))
            refuse(u"namespace name XML cannot carry");
        if (!AtomText(split.first).empty()) {
            if (!QV_XMLIsNCName(split.second))
                refuse(u"declared prefix is not a name");
            const XMLPD_URI uri(value);
            if (QV_XMLIsReservedBinding(split.second, uri))
                refuse(u"reserved prefix bound");
            prefixTable->addNameSpace(split.second, uri);
        } else if (value[0] == 0) {
            inherited = nullptr;   // xmlns="": back to no namespace
        } else {
            const XMLPD_URI uri(value);
            if (QV_XMLIsReservedDefault(uri))
                refuse(u"namespace of xmlns declared as the default");
            inherited = prefixTable->addDefaultNameSpace(uri);
        }
    }

    QV_XMLSplitName parts = nameCache.split(name, X::XMLString::stringLen(name));
    // The parser checks XML 1.0 names, in which a colon may be followed by
    // any name character: "a:-b" is no qualified name.
    if (!QV_XMLIsPrefix(parts.first) || !QV_XMLIsNCName(parts.second))
        refuse(u"element name is not a qualified name");
    QV_XMLQName qname = prefixTable->getName(parts.first, parts.second, inherited);
    if (QV_XMLIsXMLNSNameSpace(qname.getNameSpace()))
        refuse(u"element in the xmlns namespace");
    list.resolveNames(qname.getNameSpace(), attributeNames);
    std::unique_ptr<QV_XMLBasedObject> object(QV_XMLCreateElement(qname, list));
    if (!object)
        refuse(u"no element built");
    QV_XMLBasedObject* added = object.get();
    if (current != nullptr) {
        current->xboAddChild(added);
        object.release();
    } else if (root == nullptr) {
        root = object.release();
    } else {
        refuse(u"second root element");
    }
    current = added;
    ++depth;
}

#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <xercesc/sax/DocumentHandler.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/EntityResolver.hpp>

#include "xml/inc/QV_XMLAttributeList.h"
#include "xml/inc/QV_XMLAttributeNameSet.h"
#include "xml/inc/QV_XMLSplitNameCache.h"

XERCES_CPP_NAMESPACE_BEGIN
class MemoryManager;
class SAXParser;
class SecurityManager;
XERCES_CPP_NAMESPACE_END

class QVPS_InputStream;
class QV_XMLBasedObject;
class QV_XMLDocNameSpaceMgr;

// Turns parser errors into a trace and a rethrow, which ends the parse.
// While the parser runs on a worker thread, the traces are kept for the
// calling thread instead: a host's tracer is only called there.
class QV_XMLBasedObject_ErrorHandler : public XERCES_CPP_NAMESPACE::ErrorHandler {
public:
    void keepTraces();
    // Stops keeping; traces the kept texts in their order when asked, and
    // forgets them.
    void endKeeping(bool traceThem);

    void warning(const XERCES_CPP_NAMESPACE::SAXParseException& exc) override;
    void error(const XERCES_CPP_NAMESPACE::SAXParseException& exc) override;
    void fatalError(const XERCES_CPP_NAMESPACE::SAXParseException& exc) override;
    void resetErrors() override;

private:
    void trace(int32_t line, const char* kind, const XERCES_CPP_NAMESPACE::SAXParseException& exc);

    bool keep = false;
    std::vector<std::pair<int32_t, std::string>> kept;   // source line, text
};

// Answers every external DTD or entity with an empty source: a document
// must never make the parser read a file or fetch a URL.
class QV_XMLBasedObject_EntityResolver : public XERCES_CPP_NAMESPACE::EntityResolver {
public:
    XERCES_CPP_NAMESPACE::InputSource* resolveEntity(const XMLCh* publicId, const XMLCh* systemId) override;
};

// Builds the tree of bound objects from the SAX events of one parse.
class QV_XMLBasedObject_DocumentHandler : public XERCES_CPP_NAMESPACE::DocumentHandler {
public:
    QV_XMLBasedObject_DocumentHandler();
    ~QV_XMLBasedObject_DocumentHandler() override;

    QV_XMLBasedObject_DocumentHandler(const QV_XMLBasedObject_DocumentHandler&) = delete;
    QV_XMLBasedObject_DocumentHandler& operator=(const QV_XMLBasedObject_DocumentHandler&) = delete;

    // Root (owned by the caller) or null when the text is rejected or holds no element.
    // From parseAheadFrom bytes of input on, the stream may be read by a
    // worker thread, which then runs the parser while this thread builds the
    // tree; a stream of unknown size counts as empty.
    QV_XMLBasedObject* parse(QVPS_InputStream& stream, QV_XMLDocNameSpaceMgr& prefixTable,
                             uint64_t parseAheadFrom = UINT64_MAX);

    void characters(const XMLCh* chars, XMLSize_t length) override;
    void endDocument() override;
    void endElement(const XMLCh* name) override;
    void ignorableWhitespace(const XMLCh* chars, XMLSize_t length) override;
    void processingInstruction(const XMLCh* target, const XMLCh* data) override;
    void resetDocument() override;
    void setDocumentLocator(const XERCES_CPP_NAMESPACE::Locator* locator) override;
    void startDocument() override;
    void startElement(const XMLCh* name, XERCES_CPP_NAMESPACE::AttributeList& attributes) override;

private:
    // Runs the parser on a worker thread; false when no worker could start.
    bool parseOnWorker(XERCES_CPP_NAMESPACE::InputSource& source, uint64_t inputBytes, bool& failed);
    void flushText();

    QV_XMLBasedObject* root = nullptr;
    QV_XMLBasedObject* current = nullptr;
    QV_XMLDocNameSpaceMgr* prefixTable = nullptr;
    unsigned depth = 0;
    // Character data of the current run (between two tags), trimmed as a whole.
    std::u16string pendingText;
    QV_XMLSplitNameCache nameCache;
    std::vector<QV_XMLAttributeItem> attributeItems;   // reused by every start tag
    QV_XMLAttributeNameSet attributeNames;              // likewise
    QV_XMLBasedObject_ErrorHandler errorHandler;
    QV_XMLBasedObject_EntityResolver entityResolver;
    XERCES_CPP_NAMESPACE::SecurityManager* securityManager = nullptr;
    XERCES_CPP_NAMESPACE::SAXParser* parser = nullptr;
    // The parser's allocator, bounded per document; outlives the parser.
    XERCES_CPP_NAMESPACE::MemoryManager* parserMemory = nullptr;
};

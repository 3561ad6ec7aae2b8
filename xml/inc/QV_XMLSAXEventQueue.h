#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <xercesc/sax/DocumentHandler.hpp>

#include "psio/QVPS_ChunkQueue.h"

// The SAX events of one parse, passed from the thread that runs the parser
// to the thread that builds the tree. The recorder copies every event the
// tree builder acts on (start tags with their attributes, character data,
// end tags, the end of the document) into chunks of the queue, so that
// nothing of the parser's own state is read on the other side; the replay
// hands them to a handler there in the same order. Ignorable whitespace and
// processing instructions build nothing and are not passed on.
class QV_XMLSAXEventRecorder : public XERCES_CPP_NAMESPACE::DocumentHandler {
public:
    explicit QV_XMLSAXEventRecorder(QVPS_ChunkQueue& queue) : queue(queue) {}

    // Hands the events not yet queued over. Throws when the reader has given
    // up, like every event does: the parse must then stop.
    void Flush();

    void characters(const XMLCh* chars, XMLSize_t length) override;
    void endDocument() override;
    void endElement(const XMLCh* name) override;
    void ignorableWhitespace(const XMLCh*, XMLSize_t) override {}
    void processingInstruction(const XMLCh*, const XMLCh*) override {}
    void resetDocument() override {}
    void setDocumentLocator(const XERCES_CPP_NAMESPACE::Locator*) override {}
    void startDocument() override {}
    void startElement(const XMLCh* name, XERCES_CPP_NAMESPACE::AttributeList& attributes) override;

private:
    // Room for `bytes` more bytes at the end of the current chunk.
    uint8_t* Room(uint64_t bytes);

    QVPS_ChunkQueue& queue;
    QVPS_ChunkPtr chunk;
    std::vector<std::pair<const XMLCh*, XMLSize_t>> texts;   // of the start tag being recorded
};

// Takes the recorded events off the queue and hands them to `handler` until
// the end of the stream. Throws what the handler throws, and the producer's
// failure once the events before it are handled.
void QV_XMLReplaySAXEvents(QVPS_ChunkQueue& queue, XERCES_CPP_NAMESPACE::DocumentHandler& handler);

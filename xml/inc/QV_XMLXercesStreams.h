#pragma once

#include <xercesc/sax/InputSource.hpp>
#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <memory>
#include <vector>

#include "psio/QVPS_InputStream.h"

// Lets the XML parser read one of our input streams.
class QVPSStreamInputSource : public XERCES_CPP_NAMESPACE::InputSource {
public:
    // manager: where the parser's stream objects are made (the parser's own
    // allocator, which frees what a parser that ran out of memory left).
    QVPSStreamInputSource(QVPS_InputStream* stream, bool adopt,
                          XERCES_CPP_NAMESPACE::MemoryManager* manager = XERCES_CPP_NAMESPACE::XMLPlatformUtils::fgMemoryManager);
    ~QVPSStreamInputSource() override;

    QVPSStreamInputSource(const QVPSStreamInputSource&) = delete;
    QVPSStreamInputSource& operator=(const QVPSStreamInputSource&) = delete;

    // A new stream over a clone of ours, reading from its beginning. The
    // clone stays with the source, so that a stream the parser drops
    // without deleting it (when it runs out of memory) takes nothing along.
    XERCES_CPP_NAMESPACE::BinInputStream* makeStream() const override;

private:
    QVPS_InputStream* stream;
    bool adopt;
    mutable std::vector<std::unique_ptr<QVPS_InputStream>> clones;
};

// Reads a stream that its source keeps.
class BinQVPSInputStream : public XERCES_CPP_NAMESPACE::BinInputStream {
public:
    explicit BinQVPSInputStream(QVPS_InputStream* stream);

    BinQVPSInputStream(const BinQVPSInputStream&) = delete;
    BinQVPSInputStream& operator=(const BinQVPSInputStream&) = delete;

    XMLFilePos curPos() const override;
    XMLSize_t readBytes(XMLByte* toFill, XMLSize_t maxToRead) override;
    const XMLCh* getContentType() const override;

private:
    QVPS_InputStream* stream;
};

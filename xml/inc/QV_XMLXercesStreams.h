#pragma once

#include <xercesc/sax/InputSource.hpp>
#include <xercesc/util/BinInputStream.hpp>

class QVPS_InputStream;

// Lets the XML parser read one of our input streams.
class QVPSStreamInputSource : public XERCES_CPP_NAMESPACE::InputSource {
public:
    QVPSStreamInputSource(QVPS_InputStream* stream, bool adopt);
    ~QVPSStreamInputSource() override;

    QVPSStreamInputSource(const QVPSStreamInputSource&) = delete;
    QVPSStreamInputSource& operator=(const QVPSStreamInputSource&) = delete;

    // A new stream over a clone of ours, reading from its beginning.
    XERCES_CPP_NAMESPACE::BinInputStream* makeStream() const override;

private:
    QVPS_InputStream* stream;
    bool adopt;
};

class BinQVPSInputStream : public XERCES_CPP_NAMESPACE::BinInputStream {
public:
    explicit BinQVPSInputStream(QVPS_InputStream* stream);   // takes ownership
    ~BinQVPSInputStream() override;

    BinQVPSInputStream(const BinQVPSInputStream&) = delete;
    BinQVPSInputStream& operator=(const BinQVPSInputStream&) = delete;

    XMLFilePos curPos() const override;
    XMLSize_t readBytes(XMLByte* toFill, XMLSize_t maxToRead) override;
    const XMLCh* getContentType() const override;

private:
    QVPS_InputStream* stream;
};

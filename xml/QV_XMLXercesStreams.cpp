#include "xml/inc/QV_XMLXercesStreams.h"

#include <limits>

#include "psio/QVPS_InputStream.h"
#include "util/Exceptions.h"
#include "util/Tracer.h"

QVPSStreamInputSource::QVPSStreamInputSource(QVPS_InputStream* stream, bool adopt)
    : InputSource(XERCES_CPP_NAMESPACE::XMLPlatformUtils::fgMemoryManager), stream(stream), adopt(adopt)
{
}

QVPSStreamInputSource::~QVPSStreamInputSource()
{
    if (adopt)
        delete stream;
}

XERCES_CPP_NAMESPACE::BinInputStream* QVPSStreamInputSource::makeStream() const
{
    return new BinQVPSInputStream(stream->Clone());
}

BinQVPSInputStream::BinQVPSInputStream(QVPS_InputStream* stream) : stream(stream)
{
}

BinQVPSInputStream::~BinQVPSInputStream()
{
    delete stream;
}

XMLFilePos BinQVPSInputStream::curPos() const
{
    QVS_TRACE_SYSTEM(QVS::TRACE_CHECK, "QV_XMLXercesStreams", 93, "Calling BinQVPSInputStream::curPos()");
    throw QVS::Exception(u"Calling BinQVPSInputStream::curPos()");
}

XMLSize_t BinQVPSInputStream::readBytes(XMLByte* toFill, XMLSize_t maxToRead)
{
    const XMLSize_t limit = std::numeric_limits<uint32_t>::max();
    return stream->Read(toFill, static_cast<uint32_t>(maxToRead < limit ? maxToRead : limit));
}

const XMLCh* BinQVPSInputStream::getContentType() const
{
    return nullptr;
}

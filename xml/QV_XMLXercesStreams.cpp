/*
 * Adapts a QVPS_InputStream so Xerces can read it as an InputSource. Each makeStream call clones
 * the wrapped stream and hands Xerces a new BinQVPSInputStream over that clone, so each stream
 * Xerces opens has its own read position. The source keeps every clone in `clones`, so a bin
 * stream must not outlive the source that made it.
 */
#include "xml/inc/QV_XMLXercesStreams.h"

#include <limits>

#include "util/Exceptions.h"
#include "util/Tracer.h"

QVPSStreamInputSource::QVPSStreamInputSource(QVPS_InputStream* stream, bool adopt,
                                             XERCES_CPP_NAMESPACE::MemoryManager* manager)
    : InputSource(manager), stream(stream), adopt(adopt)
{
}

QVPSStreamInputSource::~QVPSStreamInputSource()
{
    // Only an adopted stream is deleted here; otherwise the caller still owns it.
    if (adopt)
        delete stream;
}

XERCES_CPP_NAMESPACE::BinInputStream* QVPSStreamInputSource::makeStream() const
{
    // Reserving first means the emplace_back below cannot reallocate, and so cannot throw, once
    // Clone() has returned a new stream.
    clones.reserve(clones.size() + 1);
    clones.emplace_back(stream->Clone());
    // Allocated from the source's memory manager, as Xerces-managed objects are.
    return new (getMemoryManager()) BinQVPSInputStream(clones.back().get());
}

BinQVPSInputStream::BinQVPSInputStream(QVPS_InputStream* stream) : stream(stream)
{
}

XMLFilePos BinQVPSInputStream::curPos() const
{
    QVS_TRACE_SYSTEM(QVS::TRACE_CHECK, "QV_XMLXercesStreams", 93, "Calling BinQVPSInputStream::curPos()");
    // Position queries are not supported: every call traces and throws.
    throw QVS::Exception(u"Calling BinQVPSInputStream::curPos()");
}

XMLSize_t BinQVPSInputStream::readBytes(XMLByte* toFill, XMLSize_t maxToRead)
{
    const XMLSize_t limit = std::numeric_limits<uint32_t>::max();
    // Read takes a 32-bit count, so a larger request is clamped and at most 2^32-1 bytes come back
    // per call.
    return stream->Read(toFill, static_cast<uint32_t>(maxToRead < limit ? maxToRead : limit));
}

const XMLCh* BinQVPSInputStream::getContentType() const
{
    // No content type is known for these streams, so this is always null.
    return nullptr;
}

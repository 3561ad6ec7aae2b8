#include "psio/QVPS_Flate_DecodeFilter.h"

#include <zlib.h>

#include "psutil/QVPSException.h"

QVPS_Flate_DecodeFilter::QVPS_Flate_DecodeFilter(QVPS_InputStream* source, bool ownsSource, uint32_t bufferSize)
    : QVPS_Flate_DecodeFilter(source, ownsSource, bufferSize, QVPS_PredictorParams()) {}

QVPS_Flate_DecodeFilter::QVPS_Flate_DecodeFilter(QVPS_InputStream* source, bool ownsSource, uint32_t bufferSize,
                                                 const QVPS_PredictorParams& params)
    : QVPS_DecodeFilter(source, ownsSource, bufferSize), predictorParams(params), predictor(params) {
    Init();
}

QVPS_Flate_DecodeFilter::QVPS_Flate_DecodeFilter(const QVPS_Flate_DecodeFilter& other)
    : QVPS_DecodeFilter(other), predictorParams(other.predictorParams), predictor(other.predictorParams) {
    Init();
}

void QVPS_Flate_DecodeFilter::Init() {
    zstream = new z_stream();
    // A failed init is reported by the first refill.
    status = inflateInit_(zstream, ZLIB_VERSION, static_cast<int>(sizeof(z_stream)));
}

QVPS_Flate_DecodeFilter::~QVPS_Flate_DecodeFilter() {
    inflateEnd(zstream);
    delete zstream;
}

QVPS_InputStream* QVPS_Flate_DecodeFilter::Clone() { return new QVPS_Flate_DecodeFilter(*this); }

bool QVPS_Flate_DecodeFilter::FillBuffer() {
    if (status == Z_STREAM_END) return false;
    if (status != Z_OK) throw QVPSException(2, u"QVPS_Flate_DecodeFilter::FillBuffer", u"");
    QVPS_InputBlock block(*source, true);
    zstream->next_in = const_cast<Bytef*>(block.data);
    zstream->avail_in = block.length;
    zstream->next_out = buffer.data;
    zstream->avail_out = buffer.capacity;
    status = inflate(zstream, Z_PARTIAL_FLUSH);
    // Only what zlib used leaves the source; the rest waits for the next call.
    block.Advance(block.length - zstream->avail_in, false);
    buffer.used = buffer.capacity - zstream->avail_out;
    if (!predictor.IsNone()) predictor.Decode(buffer);
    return true;
}

#include "psio/QVPS_Flate_EncodeFilter.h"

#include <zlib.h>

#include <cstring>

#include "psutil/QVPSException.h"

namespace {

const uint32_t kInputBlock = 2048;
const uint32_t kOutputBlock = 4096;

}  // namespace

QVPS_Flate_EncodeFilter::QVPS_Flate_EncodeFilter(QVPS_OutputStream* target, int32_t level, bool ownsTarget)
    : QVPS_Flate_EncodeFilter(target, level, ownsTarget, QVPS_PredictorParams()) {}

QVPS_Flate_EncodeFilter::QVPS_Flate_EncodeFilter(QVPS_OutputStream* target, int32_t level, bool ownsTarget,
                                                 const QVPS_PredictorParams& params)
    : QVPS_EncodeFilter(target, ownsTarget, kInputBlock), outBuffer(kOutputBlock), predictor(params),
      zstream(new z_stream()) {
    // The installed library's own version: it refuses texts of another major
    // version. A failed init is reported by the first write.
    status = deflateInit_(zstream, level, ZLIB_VERSION, static_cast<int>(sizeof(z_stream)));
}

QVPS_Flate_EncodeFilter::~QVPS_Flate_EncodeFilter() {
    try {
        Finish();
    } catch (...) {
        // Destruction cannot report: the data is incomplete. Callers that
        // must know call Finish (or Flush) first.
    }
    deflateEnd(zstream);
    delete zstream;
}

void QVPS_Flate_EncodeFilter::Fail() {
    throw QVPSException(0, u"QVPS_Flate_EncodeFilter::WriteBlock_", u"flate encode");
}

void QVPS_Flate_EncodeFilter::Deflate(const uint8_t* bytes, uint32_t n) {
    zstream->next_in = const_cast<Bytef*>(bytes);
    zstream->avail_in = n;
    while (status == Z_OK && zstream->avail_in > 0) {
        zstream->next_out = outBuffer.data;
        zstream->avail_out = outBuffer.capacity;
        status = deflate(zstream, Z_NO_FLUSH);
        uint32_t produced = outBuffer.capacity - zstream->avail_out;
        if (produced > 0) target->Write(outBuffer.data, produced);
    }
    if (status != Z_OK) Fail();
}

void QVPS_Flate_EncodeFilter::WriteBlock_(const uint8_t* bytes, uint32_t n) {
    if (n == 0) return;
    if (status == Z_STREAM_END) status = deflateReset(zstream);
    if (predictor.IsNone()) {
        Deflate(bytes, n);
        return;
    }
    QVPSScratchBuffer piece(kInputBlock);
    for (uint32_t done = 0; done < n;) {
        uint32_t c = n - done < kInputBlock ? n - done : kInputBlock;
        piece.Reserve(kInputBlock);
        std::memcpy(piece.data, bytes + done, c);
        piece.used = c;
        predictor.Encode(piece);
        Deflate(piece.data, piece.used);
        done += c;
    }
}

void QVPS_Flate_EncodeFilter::Finish() {
    // Bytes still waiting in the buffer belong to the stream being finished.
    QVPS_BufferedOutputStream::Flush();
    FinishStream();
}

void QVPS_Flate_EncodeFilter::FinishStream() {
    zstream->next_in = nullptr;
    zstream->avail_in = 0;
    while (status == Z_OK) {
        zstream->next_out = outBuffer.data;
        zstream->avail_out = outBuffer.capacity;
        status = deflate(zstream, Z_FINISH);
        uint32_t produced = outBuffer.capacity - zstream->avail_out;
        if (produced > 0) target->Write(outBuffer.data, produced);
    }
    if (status != Z_STREAM_END) Fail();
}

void QVPS_Flate_EncodeFilter::Flush() { Finish(); }

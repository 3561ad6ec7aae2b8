/*
 * Default behaviour for streams that cannot seek: CanSeek answers false, every position call
 * throws QVPSException code 0, and BufferSize reports 0.
 */
#include "psio/QVPS_OutputStream.h"

#include "psutil/QVPSException.h"

QVPS_OutputStream::~QVPS_OutputStream() = default;

bool QVPS_OutputStream::CanSeek() { return false; }

void QVPS_OutputStream::SeekBegin(uint32_t) {
    throw QVPSException(0, u"QVPS_OutputStream::SeekBegin", u"seek unsupported");
}

void QVPS_OutputStream::SeekCur(int32_t) {
    throw QVPSException(0, u"QVPS_OutputStream::SeekCur", u"seek unsupported");
}

void QVPS_OutputStream::SeekEnd(int32_t) {
    throw QVPSException(0, u"QVPS_OutputStream::SeekEnd", u"seek unsupported");
}

uint32_t QVPS_OutputStream::CurPos() {
    throw QVPSException(0, u"QVPS_OutputStream::CurPos", u"seek unsupported");
}

// No buffering is reported unless overridden.
uint32_t QVPS_OutputStream::BufferSize() { return 0; }

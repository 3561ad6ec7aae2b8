/*
 * Encodes and decodes PNG row filtering a byte at a time, with rows continuing across calls. Two
 * row buffers, each prefixed by bpp zero bytes so the first pixel's left and upper-left read as
 * zero, hold raw bytes and swap when a row fills. At each row start encoding writes a filter byte
 * through PutFilterByte and decoding reads one through Get_ctopf; Apply runs either over a scratch
 * buffer.
 */
#include "psio/QVPS_PNG_Predictor.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "psutil/QVPSException.h"

namespace {

[[noreturn]] void Invalid(const char16_t* text) {
    throw QVPSException(1, u"QVPS_DataPredictor::QVPS_DataPredictor", text);
}

inline uint8_t Paeth(int32_t left, int32_t up, int32_t upperLeft) {
    int32_t p = left + up - upperLeft;
    int32_t pa = std::abs(p - left);
    int32_t pb = std::abs(p - up);
    int32_t pc = std::abs(p - upperLeft);
    // Ties favour left, then up: with left 10, up 20 and upper-left 15, p is 15, pa and pb are 5,
    // pc is 0, so upper-left wins.
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(left);
    if (pb <= pc) return static_cast<uint8_t>(up);
    return static_cast<uint8_t>(upperLeft);
}

}  // namespace

QVPS_PNG_Predictor::QVPS_PNG_Predictor(int32_t kind, const QVPS_PredictorParams& p, int32_t filter)
    : QVPS_Predictor(kind), filter(filter) {
    // Rows or pixels of no bytes would never end; refuse them as the TIFF
    // predictor refuses its parameters.
    if (p.Columns <= 0) Invalid(u"predictor: invalid number of columns (0)");
    if (p.Colors <= 0) Invalid(u"predictor: invalid number of samples");
    if (p.BitsPerComponent <= 0) Invalid(u"predictor: invalid bits per sample");
    uint64_t pixelBits = uint64_t(p.Colors) * uint64_t(p.BitsPerComponent);
    // Rows round up to whole bytes: 10 columns of 1-bit gray give row 2 and bpp 1; 5 columns of
    // 8-bit RGB give row 15 and bpp 3.
    uint64_t row = (uint64_t(p.Columns) * pixelBits + 7) >> 3;
    // Each row buffer holds bpp plus row bytes, so that sum must fit 32 bits.
    if (row > 0xFFFFFFFFu || (pixelBits + 7) >> 3 > 0xFFFFFFFFu || row + ((pixelBits + 7) >> 3) > 0xFFFFFFFFu) {
        Invalid(u"predictor: image width too large");
    }
    bpp = static_cast<uint32_t>((pixelBits + 7) >> 3);
    rowBytes = static_cast<uint32_t>(row);
    rowA.assign(size_t(bpp) + rowBytes, 0);
    rowB.assign(size_t(bpp) + rowBytes, 0);
    current = rowA.data();
    previous = rowB.data();
}

uint8_t QVPS_PNG_Predictor::Predict(int32_t f, uint32_t i, uint8_t left) const {
    // i indexes the data, so previous[bpp + i] is the byte above and previous[i] the one above and
    // a pixel left; filter 0 predicts 0.
    uint8_t up = previous[bpp + i];
    switch (f) {
        case 1: return left;
        case 2: return up;
        case 3: return static_cast<uint8_t>((uint32_t(left) + up) >> 1);
        case 4: return Paeth(left, up, previous[i]);
        default: return 0;
    }
}

void QVPS_PNG_Predictor::EndRowIfFull() {
    if (pos < rowBytes) return;
    // The finished row becomes previous; the new current's leading bpp bytes are never written, so
    // they stay zero.
    std::swap(current, previous);
    pos = 0;
    rowStarted = false;
}

void QVPS_PNG_Predictor::Get_ctopf(const uint8_t*& in, uint32_t& n) {
    // Decode calls this only with n > 0; the byte is consumed but yields no output.
    uint8_t f = *in++;
    --n;
    if (f > 4) throw QVPSException(1, u"QVPS_Predictor::Get_ctopf", u"predictor: bad first byte in line");
    filter = f;
    rowStarted = true;
}

void QVPS_PNG_Predictor::PutFilterByte(const uint8_t*, uint32_t, uint8_t*& out) {
    *out++ = static_cast<uint8_t>(filter);
}

uint32_t QVPS_PNG_Predictor::Encode(const uint8_t* in, uint8_t* out, uint32_t n) {
    uint8_t* o = out;
    for (uint32_t i = 0; i < n; ++i) {
        if (!rowStarted) {
            PutFilterByte(in + i, n - i, o);
            rowStarted = true;
        }
        uint8_t x = in[i];
        *o++ = static_cast<uint8_t>(x - Predict(filter, pos, current[pos]));
        // The raw byte, not the residual, is kept, since later predictions use raw neighbours.
        current[bpp + pos] = x;
        ++pos;
        EndRowIfFull();
    }
    return static_cast<uint32_t>(o - out);
}

uint32_t QVPS_PNG_Predictor::Decode(const uint8_t* in, uint8_t* out, uint32_t n) {
    uint32_t o = 0;
    while (n > 0) {
        if (!rowStarted) {
            Get_ctopf(in, n);
            continue;
        }
        uint8_t x = static_cast<uint8_t>(*in++ + Predict(filter, pos, current[pos]));
        --n;
        current[bpp + pos] = x;
        out[o++] = x;
        ++pos;
        EndRowIfFull();
    }
    return o;
}

void QVPS_PNG_Predictor::Apply(QVPSScratchBuffer& buffer) {
    uint32_t n = buffer.used;
    if (n == 0) return;
    if (!encoding) {
        // The output never overtakes the input: filter bytes only shrink it.
        buffer.used = Decode(buffer.data, buffer.data, n);
        return;
    }
    // One filter byte at most per row started: with n 30 and rows of 15, a run beginning mid-row
    // touches three rows, within the 4 spare bytes.
    uint64_t room = uint64_t(n) + n / rowBytes + 2;
    if (room > 0xFFFFFFFFu) throw std::bad_alloc();
    uint8_t* out = QVPSScratchBuffer::Allocate(room);
    if (out == nullptr) throw std::bad_alloc();
    uint32_t written;
    try {
        written = Encode(buffer.data, out, n);
    } catch (...) {
        QVPSScratchBuffer::Release(out);
        throw;
    }
    // out goes to buffer.Adopt with written as the count used and room as its size.
    buffer.Adopt(out, written, static_cast<uint32_t>(room));
}

QVPS_PNG_FixedPredictor::QVPS_PNG_FixedPredictor(int32_t kind, const QVPS_PredictorParams& params,
                                                 int32_t filter, const char16_t* where)
    : QVPS_PNG_Predictor(kind, params, filter), fixed(filter), where(where) {}

void QVPS_PNG_FixedPredictor::PutFilterByte(const uint8_t*, uint32_t, uint8_t*& out) {
    // A row decoded earlier may have left another filter in place.
    if (filter != fixed) throw QVPSException(1, where, u"predictor: bad ctopf");
    *out++ = static_cast<uint8_t>(fixed);
}

QVPS_PNG15_Predictor::QVPS_PNG15_Predictor(const QVPS_PredictorParams& p) : QVPS_PNG_Predictor(15, p, 0) {}

// Counts each coming byte's residual under all five filters, on top of the last winner's counts,
// over one row or the bytes present if fewer, and writes the filter of lowest cost; equal costs go
// to the higher number, so five equal costs choose 4.
void QVPS_PNG15_Predictor::PutFilterByte(const uint8_t* in, uint32_t n, uint8_t*& out) {
    uint32_t rowLen = n < rowBytes ? n : rowBytes;
    for (auto& h : H) std::memcpy(h, seed, sizeof(seed));
    for (uint32_t j = 0; j < rowLen; ++j) {
        uint8_t x = in[j];
        uint8_t left = current[j];
        uint8_t up = previous[bpp + j];
        uint8_t upperLeft = previous[j];
        ++H[0][x];
        ++H[1][uint8_t(x - left)];
        ++H[2][uint8_t(x - up)];
        ++H[3][uint8_t(x - ((uint32_t(left) + up) >> 1))];
        ++H[4][uint8_t(x - Paeth(left, up, upperLeft))];
        // Raw bytes go into current now so later left lookups in this row see them; Encode stores
        // the same values again.
        current[bpp + j] = x;
        total = static_cast<int32_t>(static_cast<uint32_t>(total) + rowBytes + 1);
    }
    for (uint32_t k = 0; k < 5; ++k) ++H[k][48 + k];
    double d = static_cast<double>(total / 256) + 0.1;
    int32_t cost[5];
    for (uint32_t k = 0; k < 5; ++k) {
        int64_t sum = 0;
        for (uint32_t b = 0; b < 256; ++b) {
            double c = H[k][b];
            sum += static_cast<int64_t>((255.0 - c / d) * c);
        }
        cost[k] = static_cast<int32_t>(static_cast<uint32_t>(sum));
    }
    int32_t winner;
    if (cost[0] < cost[1] && cost[0] < cost[2] && cost[0] < cost[3] && cost[0] < cost[4]) {
        winner = 0;
    } else if (cost[1] < cost[2] && cost[1] < cost[3] && cost[1] < cost[4]) {
        winner = 1;
    } else if (cost[2] < cost[3] && cost[2] < cost[4]) {
        winner = 2;
    } else if (cost[3] < cost[4]) {
        winner = 3;
    } else {
        winner = 4;
    }
    // The winner's counts seed the next row's histograms.
    std::memcpy(seed, H[winner], sizeof(seed));
    filter = winner;
    *out++ = static_cast<uint8_t>(winner);
}

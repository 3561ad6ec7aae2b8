/*
 * Applies or removes TIFF horizontal differencing in place on the pieces of data passed to Apply.
 * The row count in `remaining` carries over between calls, so a row may span several buffers. Each
 * row starts with a zero history, so its first Colors samples pass unchanged. When encoding is
 * set, each sample is replaced by its difference from the sample Colors before it. Otherwise that
 * sample is added back. Samples of 8 bits, 16 bits and 1, 2 or 4 bits each take their own path.
 */
#include "psio/QVPS_TIFF_Predictor.h"

#include "psutil/QVPSException.h"

namespace {

[[noreturn]] void Invalid(const char16_t* text) {
    throw QVPSException(1, u"QVPS_DataPredictor::QVPS_DataPredictor", text);
}

}  // namespace

QVPS_TIFF_Predictor::QVPS_TIFF_Predictor(const QVPS_PredictorParams& p) : QVPS_Predictor(2) {
    if (p.Columns <= 0) Invalid(u"predictor: invalid number of columns (0)");
    if (p.Colors <= 0 || (p.Colors > 4 && p.BitsPerComponent != 8)) Invalid(u"predictor: invalid number of samples");
    int32_t b = p.BitsPerComponent;
    if (b != 1 && b != 2 && b != 4 && b != 8 && b != 16) Invalid(u"predictor: invalid bits per sample");
    // Computed in double to reject widths past 32 bits before the integer form is cast; for
    // example, Columns 10, Colors 3 and 8 bits give 30.875, and the integer form gives (240 + 7)
    // >> 3 = 30 bytes.
    double width = (double(p.Columns) * double(p.Colors) * double(b) + 7.0) * 0.125;
    if (width > 4294967295.0) Invalid(u"predictor: image width too large");
    colors = static_cast<uint32_t>(p.Colors);
    bits = static_cast<uint32_t>(b);
    rowBytes = static_cast<uint32_t>((uint64_t(p.Columns) * colors * bits + 7) >> 3);
    // Only the 8 and 16 bit paths use the vector; the packed path keeps its samples in reg.
    if (bits >= 8) history.assign(colors, 0);
}

void QVPS_TIFF_Predictor::StartRow() {
    // History, index and register all restart at zero, so differencing never crosses a row
    // boundary.
    remaining = rowBytes;
    for (uint16_t& h : history) h = 0;
    historyIndex = 0;
    reg = 0;
}

void QVPS_TIFF_Predictor::Apply(QVPSScratchBuffer& buffer) {
    if (buffer.used == 0) return;
    if (bits == 8) {
        Apply8(buffer.data, buffer.used);
    } else if (bits == 16) {
        Apply16(buffer.data, buffer.used);
    } else {
        ApplyPacked(buffer.data, buffer.used);
    }
}

void QVPS_TIFF_Predictor::Apply8(uint8_t* p, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        // remaining starts at 0, so the first byte of the first call also opens a row.
        if (remaining == 0) StartRow();
        // For example, with 3 colors a row 10 20 30 15 encodes as 10 20 30 5, and decoding adds
        // the 10 back.
        uint8_t before = static_cast<uint8_t>(history[historyIndex]);
        uint8_t raw = encoding ? p[i] : static_cast<uint8_t>(p[i] + before);
        p[i] = encoding ? static_cast<uint8_t>(p[i] - before) : raw;
        history[historyIndex] = raw;
        if (++historyIndex == colors) historyIndex = 0;
        --remaining;
    }
}

void QVPS_TIFF_Predictor::Apply16(uint8_t* p, uint32_t n) {
    for (uint32_t i = 0; i + 1 < n; i += 2) {
        if (remaining == 0) StartRow();
        uint16_t s = static_cast<uint16_t>(p[i] << 8 | p[i + 1]);
        uint16_t before = history[historyIndex];
        uint16_t raw = encoding ? s : static_cast<uint16_t>(s + before);
        uint16_t result = encoding ? static_cast<uint16_t>(s - before) : raw;
        p[i] = static_cast<uint8_t>(result >> 8);
        p[i + 1] = static_cast<uint8_t>(result);
        history[historyIndex] = raw;
        if (++historyIndex == colors) historyIndex = 0;
        // Each 16-bit sample takes two of the row's bytes.
        remaining = remaining >= 2 ? remaining - 2 : 0;
    }
}

void QVPS_TIFF_Predictor::ApplyPacked(uint8_t* p, uint32_t n) {
    // For example, with 4 bits and 2 colors: mask 0xF, shift 4 and regMask 0xFF, so reg holds the
    // last two samples and its high nibble is the one two samples back.
    const uint32_t mask = (1u << bits) - 1;
    const uint32_t shift = (colors - 1) * bits;
    const uint32_t regMask = colors * bits >= 32 ? 0xFFFFFFFFu : (1u << (colors * bits)) - 1;
    for (uint32_t i = 0; i < n; ++i) {
        if (remaining == 0) StartRow();
        uint32_t in = p[i];
        uint32_t out = 0;
        // Samples are taken from the byte's most significant bits down.
        for (int32_t at = 8 - static_cast<int32_t>(bits); at >= 0; at -= static_cast<int32_t>(bits)) {
            uint32_t s = (in >> at) & mask;
            uint32_t before = (reg >> shift) & mask;
            uint32_t raw = encoding ? s : (s + before) & mask;
            uint32_t result = encoding ? (s - before) & mask : raw;
            out |= result << at;
            // The raw value is kept, so the next difference is taken against the undifferenced
            // sample.
            reg = ((reg << bits) | raw) & regMask;
        }
        p[i] = static_cast<uint8_t>(out);
        --remaining;
    }
}

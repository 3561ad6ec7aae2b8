#pragma once

#include <cstdint>
#include <vector>

#include "psio/QVPS_DataPredictor.h"
#include "psio/QVPS_Predictor.h"

// PNG row filters: each row is preceded by its filter byte (0 None, 1 Sub,
// 2 Up, 3 Average, 4 Paeth). Decoding reads the byte of each row; encoding
// writes one, fixed (10-14) or chosen per row (15).
class QVPS_PNG_Predictor : public QVPS_Predictor {
public:
    // Throws QVPSException code 1 for parameters that give empty rows or pixels.
    QVPS_PNG_Predictor(int32_t kind, const QVPS_PredictorParams& params, int32_t filter);

    void Apply(QVPSScratchBuffer& buffer) override;

    // Decoding, at a row start: takes the row's filter byte from in.
    virtual void Get_ctopf(const uint8_t*& in, uint32_t& n);
    // Encoding of the bytes present (n > 0): returns the bytes written to out.
    virtual uint32_t Encode(const uint8_t* in, uint8_t* out, uint32_t n);
    // Decoding, out may equal in: returns the data bytes written.
    virtual uint32_t Decode(const uint8_t* in, uint8_t* out, uint32_t n);

protected:
    // Encoding, at a row start: the fixed predictors write their filter byte.
    virtual void PutFilterByte(const uint8_t* in, uint32_t n, uint8_t*& out);
    // Filters (encoding) or reconstructs (decoding) one byte at pos.
    uint8_t Filter(uint8_t x) const;
    uint8_t Reconstruct(uint8_t y) const;
    uint8_t Predict(int32_t f, uint32_t i, uint8_t left) const;
    void EndRowIfFull();

    uint32_t bpp;
    uint32_t rowBytes;
    int32_t filter;
    bool rowStarted = false;
    uint32_t pos = 0;
    std::vector<uint8_t> rowA;
    std::vector<uint8_t> rowB;
    uint8_t* current;   // bpp zero bytes, then the row
    uint8_t* previous;
};

// One fixed filter on every row; its Get_ctopf counterpart writes the byte.
class QVPS_PNG_FixedPredictor : public QVPS_PNG_Predictor {
public:
    QVPS_PNG_FixedPredictor(int32_t kind, const QVPS_PredictorParams& params, int32_t filter,
                            const char16_t* where);

protected:
    void PutFilterByte(const uint8_t* in, uint32_t n, uint8_t*& out) override;

private:
    int32_t fixed;
    const char16_t* where;
};

class QVPS_PNG10_Predictor : public QVPS_PNG_FixedPredictor {
public:
    explicit QVPS_PNG10_Predictor(const QVPS_PredictorParams& p)
        : QVPS_PNG_FixedPredictor(10, p, 0, u"QVPS_PNG10_Predictor::Get_ctopf") {}
};
class QVPS_PNG11_Predictor : public QVPS_PNG_FixedPredictor {
public:
    explicit QVPS_PNG11_Predictor(const QVPS_PredictorParams& p)
        : QVPS_PNG_FixedPredictor(11, p, 1, u"QVPS_PNG11_Predictor::Get_ctopf") {}
};
class QVPS_PNG12_Predictor : public QVPS_PNG_FixedPredictor {
public:
    explicit QVPS_PNG12_Predictor(const QVPS_PredictorParams& p)
        : QVPS_PNG_FixedPredictor(12, p, 2, u"QVPS_PNG12_Predictor::Get_ctopf") {}
};
class QVPS_PNG13_Predictor : public QVPS_PNG_FixedPredictor {
public:
    explicit QVPS_PNG13_Predictor(const QVPS_PredictorParams& p)
        : QVPS_PNG_FixedPredictor(13, p, 3, u"QVPS_PNG13_Predictor::Get_ctopf") {}
};
class QVPS_PNG14_Predictor : public QVPS_PNG_FixedPredictor {
public:
    explicit QVPS_PNG14_Predictor(const QVPS_PredictorParams& p)
        : QVPS_PNG_FixedPredictor(14, p, 4, u"QVPS_PNG14_Predictor::Get_ctopf") {}
};

// Chooses each row's filter by a histogram cost whose weights carry over
// from row to row.
class QVPS_PNG15_Predictor : public QVPS_PNG_Predictor {
public:
    explicit QVPS_PNG15_Predictor(const QVPS_PredictorParams& p);

protected:
    void PutFilterByte(const uint8_t* in, uint32_t n, uint8_t*& out) override;

private:
    uint32_t H[5][256];
    uint32_t seed[256] = {};
    int32_t total = 0;
};

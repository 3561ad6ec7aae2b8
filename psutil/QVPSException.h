#pragma once

#include <cstdint>

#include "util/Exceptions.h"

// The one exception of the stream, filter, atom and binary-data layer: a code,
// the failing operation ("where") and the failed check ("text"). The where-text
// stays inside the exception; getMessage and toString show only the text.
//
// Codes: 0 unsupported or refused, 1 type or format check, 2 data ended early
// or failed to decode, 3 bad encoded content, 4 size or range check.
class QVPSException : public QVS::Exception {
public:
    static const uint32_t kMaxText = 255;

    QVPSException(int32_t code, const char16_t* where, const char16_t* text);
    QVPSException(const QVPSException& other);
    QVPSException& operator=(const QVPSException& other);
    ~QVPSException() override;

    const char16_t* getName() const override;

    int32_t GetErrorCode() const { return errorCode; }
    const char16_t* GetWhere() const { return where; }
    const char16_t* GetText() const { return text; }

private:
    int32_t errorCode;
    char16_t where[kMaxText + 1];
    char16_t text[kMaxText + 1];
};

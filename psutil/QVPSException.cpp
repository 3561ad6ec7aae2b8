/*
 * Builds and copies the layer's exception, keeping the where-text and the text in fixed arrays of
 * kMaxText+1 units, each cut to 255 units and zero-terminated.
 */
#include "psutil/QVPSException.h"

#include <cstring>

namespace {

// Copies at most QVPSException::kMaxText units and terminates.
void CopyText(char16_t* target, const char16_t* source) {
    uint32_t i = 0;
    if (source != nullptr) {
        for (; i < QVPSException::kMaxText && source[i] != 0; ++i) target[i] = source[i];
    }
    // The terminator lands at index i, at most kMaxText, which the arrays' extra unit holds; a
    // null source gives an empty string.
    target[i] = 0;
}

}  // namespace

QVPSException::QVPSException(int32_t code, const char16_t* where, const char16_t* text)
    : QVS::Exception(text != nullptr ? std::u16string(text) : std::u16string()), errorCode(code) {
    this->code = code;
    CopyText(this->where, where);
    CopyText(this->text, text);
    if (message.size() > kMaxText) message.resize(kMaxText);
}

QVPSException::QVPSException(const QVPSException& other) : QVS::Exception(other), errorCode(other.errorCode) {
    // The arrays are copied whole, terminator and all.
    std::memcpy(where, other.where, sizeof(where));
    std::memcpy(text, other.text, sizeof(text));
}

QVPSException& QVPSException::operator=(const QVPSException& other) {
    QVS::Exception::operator=(other);
    errorCode = other.errorCode;
    std::memcpy(where, other.where, sizeof(where));
    std::memcpy(text, other.text, sizeof(text));
    return *this;
}

QVPSException::~QVPSException() = default;

const char16_t* QVPSException::getName() const { return u"QVPSException"; }

/*
 * Defines the exception classes' constructors, destructors and names; each class shares
 * Throwable's text building and overrides only getName.
 */
#include "util/Exceptions.h"

namespace QVS {

Throwable::Throwable() = default;
Throwable::Throwable(const std::u16string& message) : message(message) {}
Throwable::~Throwable() = default;

std::u16string Throwable::getMessage() const { return message; }

std::u16string Throwable::getLocalizedMessage() const { return message; }

// Example: no message and no detail prints only the name, such as UTFDataFormatException; message
// m prints the name, then ": m", then the detail.
std::u16string Throwable::toString() const
{
    std::u16string text = getName();
    if (!message.empty()) {
        text += u": ";
        text += message;
    }
    text += detail;
    return text;
}

const char16_t* Throwable::getName() const { return u"Throwable"; }

Exception::Exception() = default;
Exception::Exception(const std::u16string& message) : Throwable(message) {}
Exception::~Exception() = default;
const char16_t* Exception::getName() const { return u"Exception"; }

RuntimeException::RuntimeException() = default;
RuntimeException::RuntimeException(const std::u16string& message) : Exception(message) {}
// Sets only the code; the message stays empty.
RuntimeException::RuntimeException(int32_t code) { this->code = code; }
RuntimeException::~RuntimeException() = default;
const char16_t* RuntimeException::getName() const { return u"RuntimeException"; }

// The remaining classes only add their name.
#define QVS_DEFINE_EXCEPTION(Class, Base)                                  \
    Class::Class() = default;                                             \
    Class::Class(const std::u16string& message) : Base(message) {}        \
    Class::~Class() = default;                                            \
    const char16_t* Class::getName() const { return u## #Class; }

// The macro pastes u onto the stringized class name, so getName returns a char16_t literal equal
// to the class name, such as u"TranscodingException", and the message constructor forwards to the
// named base.
QVS_DEFINE_EXCEPTION(IllegalArgumentException, RuntimeException)
QVS_DEFINE_EXCEPTION(IllegalThreadStateException, IllegalArgumentException)
QVS_DEFINE_EXCEPTION(IllegalMonitorStateException, RuntimeException)
QVS_DEFINE_EXCEPTION(IllegalStateException, RuntimeException)
QVS_DEFINE_EXCEPTION(Win32SystemException, RuntimeException)
QVS_DEFINE_EXCEPTION(TranscodingException, Exception)
QVS_DEFINE_EXCEPTION(UTFDataFormatException, Exception)

#undef QVS_DEFINE_EXCEPTION

}  // namespace QVS

/*
 * Declares the runtime's exception hierarchy: Throwable holds a message and a detail string,
 * Exception adds an integer code, and the further classes build on Exception or RuntimeException.
 * Apart from Win32SystemException, which also carries a processor exception code and a pointer to
 * platform exception data, they differ only in getName. toString combines getName with the message
 * and detail, so overriding getName is enough to change the printed name. Copy operations are
 * defaulted so exceptions can be thrown by value, and single-argument constructors are explicit,
 * so a string or integer never turns into an exception implicitly.
 */
#pragma once

#include <cstdint>
#include <string>

namespace QVPlatform {
// Only declared here; Win32SystemException stores a pointer to it and never needs its layout.
struct ExceptionPointers;
}

namespace QVS {

// Root of the runtime's exceptions. Plain values: copied, thrown by value,
// caught by reference. Only the destructor and getName differ between the
// classes; the texts are built once, here.
class Throwable {
public:
    Throwable();
    explicit Throwable(const std::u16string& message);
    // Defaulted copies keep message and detail, and since getName is virtual, a derived exception
    // caught by base reference still prints its own name.
    Throwable(const Throwable&) = default;
    Throwable& operator=(const Throwable&) = default;
    virtual ~Throwable();

    virtual std::u16string getMessage() const;
    virtual std::u16string getLocalizedMessage() const;
    // Most derived name, then ": " and the message when there is one, then
    // the detail unchanged.
    virtual std::u16string toString() const;
    // Each definition returns a string literal, so the pointer stays valid for the whole program.
    virtual const char16_t* getName() const;

    // None of these classes has a setter for it; it is protected, so only subclasses fill it.
    const std::u16string& getDetail() const { return detail; }

protected:
    std::u16string message;
    // Appended to toString's output as it is, with no separator.
    std::u16string detail;
};

// Adds the integer code that getCode reports.
class Exception : public Throwable {
public:
    Exception();
    explicit Exception(const std::u16string& message);
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    ~Exception() override;
    const char16_t* getName() const override;

    int32_t getCode() const { return code; }

protected:
    // RuntimeException(int32_t) sets it; the other constructors defined in Exceptions.cpp leave it
    // at 0.
    int32_t code = 0;
};

class RuntimeException : public Exception {
public:
    RuntimeException();
    explicit RuntimeException(const std::u16string& message);
    // This overload leaves the message empty.
    explicit RuntimeException(int32_t code);
    RuntimeException(const RuntimeException&) = default;
    RuntimeException& operator=(const RuntimeException&) = default;
    ~RuntimeException() override;
    const char16_t* getName() const override;
};

class IllegalArgumentException : public RuntimeException {
public:
    IllegalArgumentException();
    explicit IllegalArgumentException(const std::u16string& message);
    IllegalArgumentException(const IllegalArgumentException&) = default;
    IllegalArgumentException& operator=(const IllegalArgumentException&) = default;
    ~IllegalArgumentException() override;
    const char16_t* getName() const override;
};

// Derives from IllegalArgumentException, so a handler for that class also catches thread state
// errors.
class IllegalThreadStateException : public IllegalArgumentException {
public:
    IllegalThreadStateException();
    explicit IllegalThreadStateException(const std::u16string& message);
    IllegalThreadStateException(const IllegalThreadStateException&) = default;
    IllegalThreadStateException& operator=(const IllegalThreadStateException&) = default;
    ~IllegalThreadStateException() override;
    const char16_t* getName() const override;
};

class IllegalMonitorStateException : public RuntimeException {
public:
    IllegalMonitorStateException();
    explicit IllegalMonitorStateException(const std::u16string& message);
    IllegalMonitorStateException(const IllegalMonitorStateException&) = default;
    IllegalMonitorStateException& operator=(const IllegalMonitorStateException&) = default;
    ~IllegalMonitorStateException() override;
    const char16_t* getName() const override;
};

class IllegalStateException : public RuntimeException {
public:
    IllegalStateException();
    explicit IllegalStateException(const std::u16string& message);
    IllegalStateException(const IllegalStateException&) = default;
    IllegalStateException& operator=(const IllegalStateException&) = default;
    ~IllegalStateException() override;
    const char16_t* getName() const override;
};

// Describes a processor fault or an uncaught exception. The constructor that
// builds the full report (message, stack, record description) lives with the
// fault handler in threads/.
class Win32SystemException : public RuntimeException {
public:
    Win32SystemException();
    explicit Win32SystemException(const std::u16string& message);
    Win32SystemException(uint32_t exceptionCode, QVPlatform::ExceptionPointers* pointers);
    Win32SystemException(const Win32SystemException&) = default;
    Win32SystemException& operator=(const Win32SystemException&) = default;
    ~Win32SystemException() override;
    const char16_t* getName() const override;

    // Separate from the inherited code that getCode reports.
    uint32_t getExceptionCode() const { return exceptionCode; }
    QVPlatform::ExceptionPointers* getPointers() const { return pointers; }

protected:
    uint32_t exceptionCode = 0;
    QVPlatform::ExceptionPointers* pointers = nullptr;  // not owned
};

// Derives from Exception, not RuntimeException, so a handler for RuntimeException does not see
// transcoding errors.
class TranscodingException : public Exception {
public:
    TranscodingException();
    explicit TranscodingException(const std::u16string& message);
    TranscodingException(const TranscodingException&) = default;
    TranscodingException& operator=(const TranscodingException&) = default;
    ~TranscodingException() override;
    const char16_t* getName() const override;
};

// Also a direct Exception subclass; the tests expect UTF8Transcoder to throw it for malformed
// bytes and TranscodingException for code points above U+10FFFF.
class UTFDataFormatException : public Exception {
public:
    UTFDataFormatException();
    explicit UTFDataFormatException(const std::u16string& message);
    UTFDataFormatException(const UTFDataFormatException&) = default;
    UTFDataFormatException& operator=(const UTFDataFormatException&) = default;
    ~UTFDataFormatException() override;
    const char16_t* getName() const override;
};

}  // namespace QVS

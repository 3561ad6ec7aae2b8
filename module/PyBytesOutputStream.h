#pragma once
// Included by the extension alone: the module library stays free of Python.

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "psio/QVPS_OutputStream.h"
#include "psutil/QVPSException.h"

// Writes straight into a bytes object that doubles as it fills and is cut to
// its length once at the end, so the converted document is never copied
// whole. Untouched capacity stays virtual. Needs the GIL throughout.
class PyBytesOutputStream : public QVPS_OutputStream {
public:
    PyBytesOutputStream() : bytes(PyBytes_FromStringAndSize(nullptr, kInitialCapacity)) {
        if (bytes == nullptr) {
            PyErr_Clear();
            throw std::bad_alloc();
        }
        capacity = kInitialCapacity;
    }
    ~PyBytesOutputStream() override { Py_XDECREF(bytes); }

    void PutByte(uint8_t byte) override {
        if (used == capacity) Grow(1);
        PyBytes_AS_STRING(bytes)[used++] = static_cast<char>(byte);
    }

    uint32_t Write(const void* source, uint32_t n) override {
        if (n == 0) return 0;
        if (capacity - used < n) Grow(n);
        std::memcpy(PyBytes_AS_STRING(bytes) + used, source, n);
        used += n;
        return n;
    }

    void Flush() override {}

    // The bytes written, or null with a Python error set.
    PyObject* Take() {
        if (bytes == nullptr) return PyErr_NoMemory();
        if (_PyBytes_Resize(&bytes, static_cast<Py_ssize_t>(used)) != 0) return nullptr;
        PyObject* result = bytes;
        bytes = nullptr;
        return result;
    }

private:
    static constexpr Py_ssize_t kInitialCapacity = 65536;

    void Grow(uint32_t extra) {
        if (bytes == nullptr) throw std::bad_alloc();  // an earlier growth failed
        // Lengths are 32-bit: an output past 4 GiB cannot be addressed.
        uint64_t needed = uint64_t(used) + extra;
        if (needed > 0xFFFFFFFFu)
            throw QVPSException(4, u"PyBytesOutputStream::Write", u"can not increment buffer");
        uint64_t grown = uint64_t(capacity) * 2;
        if (grown < needed) grown = needed;
        if (grown > 0xFFFFFFFFu) grown = 0xFFFFFFFFu;
        // On failure the object is gone: nothing written survives, and every
        // later write (a filter finishing while the error unwinds) fails too.
        if (_PyBytes_Resize(&bytes, static_cast<Py_ssize_t>(grown)) != 0) {
            PyErr_Clear();
            used = capacity = 0;
            throw std::bad_alloc();
        }
        capacity = grown;
    }

    PyObject* bytes;
    Py_ssize_t used = 0;
    Py_ssize_t capacity = 0;
};

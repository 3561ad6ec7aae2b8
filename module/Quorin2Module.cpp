// The Python face of the module: four functions, one argument each.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <exception>
#include <new>
#include <string>

#include "module/DocumentConversion.h"
#include "module/PyBytesOutputStream.h"
#include "module/TranslatedMessage.h"
#include "module/TranslatedString.h"
#include "psutil/QVPSException.h"
#include "threads/SystemExceptionHandler.h"
#include "util/Exceptions.h"
#include "util/Initialize.h"

namespace {

// The argument's bytes, read in place: a bytes object as it is, a str of
// ASCII characters through its own compact storage. Only a str the codec
// refuses gets as far as the codec (for its UnicodeEncodeError).
class InputView {
public:
    InputView() = default;
    InputView(const InputView&) = delete;
    InputView& operator=(const InputView&) = delete;
    ~InputView() { Py_XDECREF(owned); }

    bool set(PyObject* object) {
        if (PyBytes_Check(object)) {
            data = PyBytes_AS_STRING(object);
            size = PyBytes_GET_SIZE(object);
            return true;
        }
        if (PyUnicode_Check(object)) {
            if (PyUnicode_IS_ASCII(object)) {
                data = PyUnicode_AsUTF8AndSize(object, &size);
                return data != nullptr;
            }
            owned = PyUnicode_AsASCIIString(object);
            if (owned == nullptr) return false;
            data = PyBytes_AS_STRING(owned);
            size = PyBytes_GET_SIZE(owned);
            return true;
        }
        PyErr_Format(PyExc_TypeError, "expected bytes or str, not %.200s", Py_TYPE(object)->tp_name);
        return false;
    }

    const char* data = nullptr;
    Py_ssize_t size = 0;

private:
    PyObject* owned = nullptr;
};

// "O&" converter of the substitution functions: the argument's bytes become
// the call's byte string. No C++ exception may leave it.
int ConvertArgToString(PyObject* object, void* address) {
    std::string& target = *static_cast<std::string*>(address);
    InputView input;
    if (!input.set(object)) return 0;
    try {
        target.assign(input.data, static_cast<size_t>(input.size));
        return 1;
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (...) {
        PyErr_SetString(PyExc_RuntimeError, "argument conversion failed");
    }
    return 0;
}

PyObject* Convert(PyObject* args, int flags) {
    PyObject* argument = nullptr;
    if (!PyArg_ParseTuple(args, "O", &argument)) return nullptr;
    // The GIL stays held for the whole conversion, so the argument's bytes
    // cannot change under the reader.
    InputView input;
    if (!input.set(argument)) return nullptr;
    std::string message;
    try {
        PyBytesOutputStream output;
        if (!ConvertDocument(input.data, static_cast<size_t>(input.size), flags, output, message)) {
            PyErr_SetString(PyExc_RuntimeError, message.c_str());
            return nullptr;
        }
        return output.Take();
    } catch (const std::bad_alloc&) {
        return PyErr_NoMemory();
    } catch (...) {
        PyErr_SetString(PyExc_RuntimeError, "Saving error");
        return nullptr;
    }
}

PyObject* FromBinary(PyObject*, PyObject* args) { return Convert(args, 0); }

PyObject* ToBinary(PyObject*, PyObject* args) { return Convert(args, 3); }

// UTF-16 in native order; a byte-order mark stays a character and lone
// surrogates pass through as they are.
PyObject* toPython(const std::u16string& text) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    int byteorder = -1;
#else
    int byteorder = 1;
#endif
    return PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(text.data()),
                                 static_cast<Py_ssize_t>(text.size() * sizeof(char16_t)), "surrogatepass",
                                 &byteorder);
}

// The reason of a failed substitution: the caught exception's own text.
std::u16string describeCurrentException() {
    try {
        throw;
    } catch (const QVPSException& e) {
        // Its text is often empty; the failing operation says what went wrong.
        std::u16string text = e.toString();
        if (e.GetWhere()[0] != u'\0') text += u" (" + std::u16string(e.GetWhere()) + u")";
        return text;
    } catch (const QVS::Throwable& e) {
        return e.toString();
    } catch (const std::bad_alloc&) {
        return u"out of memory";
    } catch (const std::exception& e) {
        std::u16string text;
        for (const char* p = e.what(); *p != '\0'; ++p) text.push_back(static_cast<unsigned char>(*p));
        return text;
    } catch (int) {
        return u"invalid value";
    } catch (...) {
        return u"unknown error";
    }
}

void setSubstitutionError() {
    PyObject* text = nullptr;
    try {
        text = toPython(describeCurrentException());
    } catch (...) {
    }
    if (text != nullptr) {
        PyErr_SetObject(PyExc_RuntimeError, text);
        Py_DECREF(text);
    } else {
        PyErr_Clear();
        PyErr_SetString(PyExc_RuntimeError, "substitution failed");
    }
}

// The readers count bytes in 32 bits: refuse rather than read a cut copy.
bool refuseHugeInput(const std::string& input) {
    if (input.size() < maxDocumentBytes) return false;
    PyErr_SetString(PyExc_RuntimeError, "Parsing error");
    return true;
}

// Reads the call's stored text and renders it: render(input, out).
template <class Render>
PyObject* Substitute(PyObject* args, Render render) {
    std::string input;
    if (!PyArg_ParseTuple(args, "O&", ConvertArgToString, &input)) return nullptr;
    if (refuseHugeInput(input)) return nullptr;
    try {
        std::u16string out;
        render(input, out);
        return toPython(out);
    } catch (...) {
        setSubstitutionError();
        return nullptr;
    }
}

PyObject* TrStrSubstitute(PyObject*, PyObject* args) {
    return Substitute(args, [](const std::string& input, std::u16string& out) {
        TranslatedString::fromBuffer(input).translate(out, nullptr);
    });
}

PyObject* TrMsgSubstitute(PyObject*, PyObject* args) {
    return Substitute(args, [](const std::string& input, std::u16string& out) {
        TranslatedMessage message;
        message.fromBuffer(input);
        message.substitute(out, nullptr, nullptr);
    });
}

PyMethodDef methods[] = {
    {"FromBinary", FromBinary, METH_VARARGS, "Converts a binary xml data into a plain xml data"},
    {"ToBinary", ToBinary, METH_VARARGS, "Converts a plain xml data into a binary xml data"},
    {"TrMsgSubstitute", TrMsgSubstitute, METH_VARARGS, "Substitutes a translated message"},
    {"TrStrSubstitute", TrStrSubstitute, METH_VARARGS, "Substitutes a translated string"},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef moduleDef = {
    PyModuleDef_HEAD_INIT, "Quorin2", "", -1, methods, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

PyMODINIT_FUNC PyInit_Quorin2(void) {
    // Usually already done by the schemas' registrations; a start-up that
    // fails becomes an import error instead of an escaping exception. The
    // start-up adopts the loading thread, which gives it an alternate signal
    // stack when it has none; then faults and uncaught exceptions of the
    // process are reported.
    try {
        QVS::initialize();
        QVS::installSystemExceptionHandler();
    } catch (...) {
        PyErr_SetString(PyExc_ImportError, "Quorin2: the runtime could not be started");
        return nullptr;
    }
    return PyModule_Create2(&moduleDef, 1013);
}

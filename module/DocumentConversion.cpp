#include "module/DocumentConversion.h"

#include <new>

#include "module/DocumentRef.h"
#include "psio/QVPS_StringOutputStream.h"
#include "xml/inc/QV_XMLBasedObject.h"
#include "xml/inc/QV_XMLBasedObjectParser.h"

namespace {

// Releases the holder on every path out of the conversion.
struct HolderRelease {
    DocumentRef*& holder;
    ~HolderRelease() {
        if (holder != nullptr) holder->release();
    }
};

}  // namespace

bool ConvertDocument(const char* input, size_t size, int flags, QVPS_OutputStream& output, std::string& message) {
    DocumentRef* holder = nullptr;
    try {
        HolderRelease release{holder};
        holder = new DocumentRef();
        // The parser counts bytes in a signed 32-bit integer: refuse rather than cut short.
        if (size >= maxDocumentBytes) {
            message = "Parsing error";
            return false;
        }
        QV_XMLBasedObject* root = nullptr;
        try {
            root = XMLParseFromBuffer(input, static_cast<int>(size), QV_XMLBasedObject::staticClassID());
        } catch (...) {
            message = "Parsing error";
            return false;
        }
        if (root == nullptr) {
            message = "Parsing error";
            return false;
        }
        DocumentRef* taken = new (std::nothrow) DocumentRef(root);
        if (taken == nullptr) {
            delete root;
            message = "Parsing error";
            return false;
        }
        holder->release();
        holder = taken;
        try {
            // The tree goes while the tail of a deflated stream is still
            // being deflated.
            XMLWriteToOutputStream(output, *holder->get(), flags, [&holder] {
                holder->release();
                holder = nullptr;
            });
        } catch (...) {
            message = "Saving error";
            return false;
        }
        return true;
    } catch (...) {
        // Only the first holder's allocation can get here.
        message = "Parsing error";
        return false;
    }
}

bool ConvertDocument(const std::string& input, int flags, std::string& output, std::string& message) {
    try {
        QVPS_StringOutputStream stream(65536, 8192);
        if (!ConvertDocument(input.data(), input.size(), flags, stream, message)) return false;
        output = stream.Str();
        return true;
    } catch (...) {
        message = "Saving error";
        return false;
    }
}

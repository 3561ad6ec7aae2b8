#pragma once

#include <atomic>
#include <cstdint>

class QV_XMLBasedObject;

// Holds the parsed document during one conversion; the last release deletes
// an owned document with its whole tree.
class DocumentRef {
public:
    explicit DocumentRef(QV_XMLBasedObject* document = nullptr);
    DocumentRef(const DocumentRef&) = delete;
    DocumentRef& operator=(const DocumentRef&) = delete;

    QV_XMLBasedObject* get() const { return document; }
    void addReference();
    // Deletes the holder (and an owned document) when the count reaches 0.
    void release();

private:
    ~DocumentRef();

    QV_XMLBasedObject* document;
    std::atomic<int64_t> refCount{1};
    int32_t owns = 1;
};

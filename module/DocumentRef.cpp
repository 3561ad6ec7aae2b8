/*
 * Reference-counted holder of a parsed document: it starts with one reference, and the release
 * that drops the count to zero deletes it, and an owned document.
 */
#include "module/DocumentRef.h"

#include "xml/inc/QV_XMLBasedObject.h"

DocumentRef::DocumentRef(QV_XMLBasedObject* document) : document(document) {}

DocumentRef::~DocumentRef() {
    if (owns) delete document;
}

void DocumentRef::addReference() { refCount.fetch_add(1, std::memory_order_relaxed); }

void DocumentRef::release() {
    // fetch_sub returns the previous count, so 1 means this call dropped the last reference.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

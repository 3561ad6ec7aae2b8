/*
 * Interns byte strings as atoms under one mutex: the table finds an atom by its bytes, while the
 * list owns every atom in id order. FromString alone creates atoms; the wide and UTF-8 entry
 * points respell their input and pass it on.
 */
#include "psutil/QVPSAtomMgr.h"

#include "psutil/QVPSException.h"
#include "psutil/QVPSUTF8.h"
#include "threads/Guard.h"

QVPSAtomMgr::QVPSAtomMgr(const QVS::CacheDescriptor& descriptor, uint32_t capacity)
    : QVS::CacheImpl(descriptor), table(capacity, /*ownsEntries=*/false), lock(4000) {
    atoms.reserve(capacity);
}

QVPSAtomMgr::~QVPSAtomMgr() {
    // The table was built not owning its entries, so only this list frees each atom, once.
    for (QVPSAtom* atom : atoms) delete atom;
}

QVPSAtomRef QVPSAtomMgr::FromString(const char* bytes, uint32_t length) {
    if (bytes == nullptr || length == 0) return QVPSAtomRef();
    QVS::Guard guard(lock);
    QVPSAtom* found = table.Find(QVPSAtomKey{bytes, length});
    if (found != nullptr) return QVPSAtomRef(found);
    // Ids count up from 1, so the empty atom's id 0 is never given out.
    QVPSAtom* atom = new QVPSAtom(bytes, length, static_cast<uint32_t>(atoms.size()) + 1);
    atoms.push_back(atom);
    if (!table.Insert(atom)) {
        // Ids stay dense: the refused atom leaves the list again.
        atoms.pop_back();
        delete atom;
        throw QVPSException(0, u"QVPSAtomMgr::FromString", u"");
    }
    return QVPSAtomRef(atom);
}

QVPSAtomRef QVPSAtomMgr::FromWideString(const std::u16string& text) {
    std::string bytes = QVPSUTF8::ToUTF8String(text);
    return FromString(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

QVPSAtomRef QVPSAtomMgr::FromUTF8String(const char* bytes, uint32_t length) {
    std::string respelled;
    if (bytes != nullptr && QVPSUTF8::Respell(bytes, length, respelled)) return FromString(respelled);
    return FromString(bytes, length);
}

QVS::CacheStatistics QVPSAtomMgr::getStatistics() {
    QVS::Guard guard(lock);
    QVS::CacheStatistics s;
    s.entries = static_cast<int32_t>(atoms.size());
    s.capacity = static_cast<int32_t>(atoms.capacity());
    s.hits = -1;
    s.misses = -1;
    // Estimate of 56 bytes per slot, 8 per reserved pointer and 160 fixed, plus name buffers; a
    // capacity of 1000 gives 1279 slots, so 56*1279+8*1000+160 = 79784 before names.
    uint64_t bytes = 56ull * table.GetSize() + 8ull * atoms.capacity() + 160;
    for (const QVPSAtom* atom : atoms) bytes += atom->name.capacity();
    s.bytes = bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes);
    s.reserved = -1;
    return s;
}

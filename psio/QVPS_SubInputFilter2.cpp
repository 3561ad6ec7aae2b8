/*
 * Presents a window of a parent stream as a stream of its own, with positions 0..length mapped to
 * offset..offset+length in the parent. Construction moves the parent to the window's start. A
 * parent that cannot seek is accepted only for offset 0. Reads borrow the parent's block through
 * Attach and trim it to what is left of the window. Release hands the consumed count back to the
 * parent and advances the window's own position. A copy clones the parent and owns the clone.
 */
#include "psio/QVPS_SubInputFilter2.h"

#include "psutil/QVPSException.h"

QVPS_SubInputFilter2::QVPS_SubInputFilter2(QVPS_InputStream* parent, uint32_t offset, uint32_t length,
                                           bool ownsParent)
    : parent(parent), ownsParent(ownsParent), offset(offset), length(length) {
    SeekParentToStart();
}

QVPS_SubInputFilter2::QVPS_SubInputFilter2(const QVPS_SubInputFilter2& other)
    : QVPS_InputStream(other.name), parent(other.parent->Clone()), ownsParent(true), offset(other.offset),
      length(other.length) {
    // The destructor does not run when a constructor throws, so the cloned parent is deleted here
    // before the error goes on.
    try {
        SeekParentToStart();
    } catch (...) {
        delete parent;
        throw;
    }
}

QVPS_SubInputFilter2::~QVPS_SubInputFilter2() {
    if (ownsParent) delete parent;
}

void QVPS_SubInputFilter2::SeekParentToStart() {
    if (parent->CanSeek()) {
        parent->SeekBegin(offset);
    } else if (offset != 0) {
        // A parent that cannot seek cannot be moved to a nonzero offset.
        throw QVPSException(0, u"QVPS_SubInputFilter2::QVPS_SubInputFilter2", u"");
    }
}

bool QVPS_SubInputFilter2::CanSeek() { return parent->CanSeek(); }

void QVPS_SubInputFilter2::SeekBegin(uint32_t p) {
    // For example, offset 100, length 50 and p 70 give p 50 and a parent seek to 150.
    if (p > length) p = length;
    uint64_t target = uint64_t(offset) + p;
    parent->SeekBegin(target > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(target));
    position = p;
}

void QVPS_SubInputFilter2::SeekCur(int32_t d) {
    int64_t p = int64_t(position) + d;
    SeekBegin(p < 0 ? 0 : static_cast<uint32_t>(p > length ? length : p));
}

void QVPS_SubInputFilter2::SeekEnd(int32_t d) {
    int64_t p = int64_t(length) + d;
    SeekBegin(p < 0 ? 0 : static_cast<uint32_t>(p > length ? length : p));
}

// Read from the parent's position, so it follows reads and seeks made on the parent.
uint32_t QVPS_SubInputFilter2::CurPos() { return parent->CurPos() - offset; }

uint32_t QVPS_SubInputFilter2::Size(bool& known) {
    known = true;
    return length;
}

QVPS_InputStream* QVPS_SubInputFilter2::Clone() { return new QVPS_SubInputFilter2(*this); }

void QVPS_SubInputFilter2::Reset() { parent->Reset(); }

void QVPS_SubInputFilter2::Attach(QVPS_InputBlock& block) {
    if (attached != nullptr) {
        throw QVPSException(0, u"QVPS_SubInputFilter2::Attach", u"input stream busy");
    }
    // At the end of the range the block stays empty, as at the end of a
    // memory stream, and nothing is borrowed from the parent.
    uint32_t left = length - position;
    if (left == 0) return;
    parent->Attach(block);
    // For example, if the parent lends 4096 bytes with 10 left in the window, the block is cut to
    // 10.
    if (block.length > left) block.length = left;
    if (block.length == 0) block.data = nullptr;
    attached = &block;
}

void QVPS_SubInputFilter2::Release(QVPS_InputBlock& block, uint32_t consumed) {
    if (consumed > block.length) consumed = block.length;
    // The parent gets the same consumed count, so its position stays offset + position.
    parent->Release(block, consumed);
    if (consumed > 0) {
        position += consumed;
        attached = nullptr;
    } else if (attached == &block) {
        attached = nullptr;
    }
}

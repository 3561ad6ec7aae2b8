#pragma once

#include <cstdint>
#include <functional>
#include <string>

class QV_XMLBasedObject;
class QV_XMLQName;
class QVPS_InputStream;
class QVPS_OutputStream;

// Write flags.
enum : int {
    QV_XMLWriteBinary = 1,       // binary XML; clear: XML text
    QV_XMLWriteCompressed = 2,   // with QV_XMLWriteBinary: deflated body
};

// Deepest element nesting either reader accepts; a deeper document is a bad
// document. Every recursive walk of a tree must run at this depth on a
// thread's default stack.
inline constexpr unsigned QV_XMLMaxDepth = 256;

// XML text from this size on (in bytes) is parsed on a worker thread while
// the calling thread builds the tree, where more than one processor may run;
// below, a thread costs more than it saves.
inline constexpr uint64_t QV_XMLParseAheadFrom = 64 * 1024;

// Parse a document (compressed binary, plain binary, or XML text, chosen by
// the first bytes). Returns the root, owned by the caller, or null when the
// input holds no usable document or its root is not an expectedClass.
// parseAheadFrom: see QV_XMLParseAheadFrom (tests pass 0 to take the worker
// path with small documents).
QV_XMLBasedObject* XMLParseFromBuffer(const void* data, int length, const QV_XMLQName& expectedClass,
                                      uint64_t parseAheadFrom = QV_XMLParseAheadFrom);
QV_XMLBasedObject* XMLParseFromInputStream(QVPS_InputStream& stream, const QV_XMLQName& expectedClass);

// Write a tree: XML text (flags 0) or binary XML (see the write flags).
std::string XMLWriteToString(const QV_XMLBasedObject& root, int flags);
void XMLWriteToOutputStream(QVPS_OutputStream& stream, const QV_XMLBasedObject& root, int flags);
// The same; treeDone runs as soon as the tree is no longer read, which for
// deflated output is before the end of the stream is awaited: a tree freed
// there is freed while a worker still deflates.
void XMLWriteToOutputStream(QVPS_OutputStream& stream, const QV_XMLBasedObject& root, int flags,
                            const std::function<void()>& treeDone);

#pragma once

#include <cstdint>

// What one document may make beyond the text it is read from: characters
// that entity references expand to, attribute defaults repeated on every
// element, zero bytes that a declared byte-string length asks for. Such
// output can grow much faster than the input, so it is bounded relative to
// the input: a floor that no ordinary document comes near, plus a multiple
// of its size. A document's own text is charged too; it costs at most one
// unit per input byte, well inside the multiple.
class QV_XMLDocumentBudget {
public:
    static constexpr uint64_t kFloor = uint64_t(16) << 20;
    static constexpr uint64_t kPerInputByte = 64;

    // Units (characters or bytes) a document of the given size may make.
    static constexpr uint64_t ForInput(uint64_t inputBytes) { return kFloor + kPerInputByte * inputBytes; }

    // Becomes the budget of the document this thread reads until destroyed.
    explicit QV_XMLDocumentBudget(uint64_t inputBytes);
    ~QV_XMLDocumentBudget();
    QV_XMLDocumentBudget(const QV_XMLDocumentBudget&) = delete;
    QV_XMLDocumentBudget& operator=(const QV_XMLDocumentBudget&) = delete;

    // Takes units from the budget of the document being read on this thread
    // and says whether they fit; units that do not fit are not taken. A value
    // read outside any document is judged as a document of its own:
    // ownSize is then the size of its text.
    static bool Take(uint64_t units, uint64_t ownSize);

private:
    uint64_t remaining;
    QV_XMLDocumentBudget* previous;
};

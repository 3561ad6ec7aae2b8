#pragma once

#include <cstdint>

// What one document may make beyond the text it is read from: characters
// that entity references expand to, attribute defaults repeated on every
// element, zero bytes that a declared byte-string length asks for. Such
// output can grow much faster than the input, so it is bounded relative to
// the input: a floor that no ordinary document comes near, plus a multiple
// of its size. A document's own text is charged too; it costs at most one
// unit per input byte, well inside the multiple.
//
// The same holds for the parser's work on start tags that their text does
// not pay for. The parser checks a tag's attribute names in a hash table that
// grows with the largest tag of the document, never shrinks, and is cleared
// bucket by bucket after every start tag with attributes; and at every start
// tag it walks all attributes the DTD declares for the element. One large tag
// or declaration followed by many small tags would otherwise take time
// quadratic in the document's size.
class QV_XMLDocumentBudget {
public:
    static constexpr uint64_t kFloor = uint64_t(16) << 20;
    static constexpr uint64_t kPerInputByte = 64;

    // Units (characters or bytes) a document of the given size may make.
    static constexpr uint64_t ForInput(uint64_t inputBytes) { return kFloor + kPerInputByte * inputBytes; }

    // Parser work on start tags, in steps: clearing one bucket of the table
    // is a step (about a third of a nanosecond), looking at one declared
    // attribute costs kStepsPerDeclaredAttribute. The floor is about a third
    // of a second; a 20 MB document may take about a second.
    static constexpr uint64_t kTagWorkFloor = uint64_t(1) << 30;
    static constexpr uint64_t kTagWorkPerInputByte = 128;
    static constexpr uint64_t kStepsPerDeclaredAttribute = 16;

    static constexpr uint64_t TagWorkForInput(uint64_t inputBytes)
    {
        return kTagWorkFloor + kTagWorkPerInputByte * inputBytes;
    }

    // Buckets of the parser's attribute-name table once it has held the
    // given number of names at once: it starts with 7 and grows to 8n + 1
    // when a name would put more than 4 in each of its n buckets.
    static constexpr uint64_t NameTableBuckets(uint64_t names)
    {
        uint64_t buckets = 7;
        while (names > 4 * buckets)
            buckets = 8 * buckets + 1;
        return buckets;
    }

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

    // Charges the parser's work on the start tag it has just read, which has
    // `specified` attributes written in it and whose element has `declared`
    // attributes in the DTD, and says whether the document's work still fits.
    static bool TakeStartTag(uint64_t specified, uint64_t declared);

private:
    uint64_t remaining;
    uint64_t tagWorkRemaining;
    uint64_t largestTag = 0;   // most attributes written in one start tag so far
    uint64_t tableBuckets = NameTableBuckets(0);
    QV_XMLDocumentBudget* previous;
};

/*
 * Limits the parsing work per document through a per-thread stack of budgets. Constructing one
 * makes it current and destruction restores the one before, so budgets must end in reverse order
 * of creation.
 */
#include "xml/inc/QV_XMLDocumentBudget.h"

namespace {

thread_local QV_XMLDocumentBudget* currentBudget = nullptr;

}  // namespace

QV_XMLDocumentBudget::QV_XMLDocumentBudget(uint64_t inputBytes)
    : remaining(ForInput(inputBytes)), tagWorkRemaining(TagWorkForInput(inputBytes)), previous(currentBudget)
{
    currentBudget = this;
}

QV_XMLDocumentBudget::~QV_XMLDocumentBudget()
{
    currentBudget = previous;
}

bool QV_XMLDocumentBudget::Take(uint64_t units, uint64_t ownSize)
{
    QV_XMLDocumentBudget* budget = currentBudget;
    // Outside any document, a request passes only if it fits the allowance for its own size.
    if (budget == nullptr)
        return units <= ForInput(ownSize);
    // A refused request leaves the remaining units untouched.
    if (units > budget->remaining)
        return false;
    budget->remaining -= units;
    return true;
}

bool QV_XMLDocumentBudget::TakeStartTag(uint64_t specified, uint64_t declared)
{
    QV_XMLDocumentBudget* budget = currentBudget;
    if (budget == nullptr)
        return true;   // start tags are only read inside a document
    // Bucket cost follows the largest tag seen so far and never shrinks.
    if (specified > budget->largestTag) {
        budget->largestTag = specified;
        budget->tableBuckets = NameTableBuckets(specified);
    }
    // Declared counts are bounded by the DTD's text, so the product stays
    // far from overflowing.
    uint64_t steps = declared * kStepsPerDeclaredAttribute;
    if (specified > 0)
        steps += budget->tableBuckets;
    if (steps > budget->tagWorkRemaining)
        return false;
    budget->tagWorkRemaining -= steps;
    return true;
}

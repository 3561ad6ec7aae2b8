#include "xml/inc/QV_XMLDocumentBudget.h"

namespace {

thread_local QV_XMLDocumentBudget* currentBudget = nullptr;

}  // namespace

QV_XMLDocumentBudget::QV_XMLDocumentBudget(uint64_t inputBytes)
    : remaining(ForInput(inputBytes)), previous(currentBudget)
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
    if (budget == nullptr)
        return units <= ForInput(ownSize);
    if (units > budget->remaining)
        return false;
    budget->remaining -= units;
    return true;
}

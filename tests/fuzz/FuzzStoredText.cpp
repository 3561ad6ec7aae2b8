// Stored messages and translated strings -> rendered text, the way the two
// substitution functions read them: the same bytes go to both readers.
#include <algorithm>
#include <string>

#include "module/TranslatedMessage.h"
#include "module/TranslatedString.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

std::u16string render(const TranslatedMessage& message)
{
    std::u16string out;
    message.substitute(out, nullptr, nullptr);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::initializeOnce();
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // Without a translator a translated string renders as its stored text.
    try {
        const TranslatedString stored = TranslatedString::fromBuffer(bytes);
        std::u16string out;
        stored.translate(out, nullptr);
        if (out != stored.text)
            fuzz::fail("translated string renders other than its text");
    } catch (...) {
    }

    TranslatedMessage message;
    try {
        message.fromBuffer(bytes);
    } catch (...) {
        return 0;
    }
    std::u16string first;
    try {
        first = render(message);
    } catch (...) {
        return 0;
    }
    // The rendering budget is relative to what the message holds, which is
    // less than twice its stored bytes.
    const size_t bound = std::max(TranslatedMessage::renderFloor, 2 * TranslatedMessage::renderFactor * (size + 1));
    if (first.size() > bound)
        fuzz::fail("rendered text beyond the bound");
    // Copies own their parameters and sub-messages: they render alike, also
    // after the original is gone.
    std::unique_ptr<TranslatedMessage> copy(new TranslatedMessage(message));
    TranslatedMessage assigned;
    assigned = message;
    message = TranslatedMessage();
    if (render(*copy) != first || render(assigned) != first)
        fuzz::fail("copied message renders differently");
    TranslatedMessage moved(std::move(*copy));
    copy.reset();
    if (render(moved) != first)
        fuzz::fail("moved message renders differently");
    return 0;
}

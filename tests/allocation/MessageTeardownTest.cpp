// Freeing a stored message takes no memory: it runs in destructors, where
// running out could not be reported, and it keeps the levels it is in
// within the messages themselves, so a message nested as deep as the reader
// allows is freed on a small thread stack whether or not memory is left.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "module/TranslatedMessage.h"
#include "module/tests/NestedChains.h"
#include "module/tests/StoredBytes.h"
#include "platform/tests/OnThreadStack.h"
#include "tests/allocation/FailingAllocator.h"

namespace {

using namespace stored;

// Every way a message holds another at every level: the chain goes on
// through a parameter, a plural message's parameter or a sub-message by
// turns, with parameters before and after it and sub-messages on both sides
// that hold messages of their own. One level less than the reader allows,
// for the side messages of the innermost level.
std::string Branching(int depth)
{
    const std::string leaf = message(0, u"leaf", std::string(), 0);
    const std::string side = message(0, u"side", stringParam("s", 0, u"text") + messageParam("m", leaf), 2, leaf, 1);
    std::string bytes = leaf;
    for (int i = 0; i < depth; ++i) {
        const std::string before = signedParam("n", 1) + messageParam("a", side);
        switch (i % 3) {
        case 0:
            bytes = message(0, u"p", before + messageParam("p", bytes) + messageParam("b", side), 4, side + side, 2);
            break;
        case 1:
            bytes = pluralMessage(0, u"one|many", before + messageParam("p", bytes) + messageParam("b", side), 4);
            break;
        default:
            bytes = message(0, u"s", before, 2, side + bytes + side, 3);
            break;
        }
    }
    return bytes;
}

TEST(AllocationFailure, FreeingADeepMessageNeverAllocates)
{
    std::vector<std::pair<std::string, std::string>> shapes;
    for (const Chain& chain : chains)
        shapes.emplace_back(chain.what, chainOf(chain, TranslatedMessage::maxNesting));
    shapes.emplace_back("branching", Branching(TranslatedMessage::maxNesting - 1));
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.first);
        const int64_t live = allocfail::Live();
        auto read = std::make_unique<TranslatedMessage>();
        read->fromBuffer(shape.second);
        // The first allocation is refused, so that any allocation at all
        // shows. Judged after the count, which a failure's message would change.
        bool refused = false;
        RunOnThreadStack(32 * 1024, [&] {
            allocfail::Refusal refusal(1);
            read.reset();
            refused = refusal.Refused();
        });
        const int64_t left = allocfail::Live();
        EXPECT_FALSE(refused) << "the teardown allocated";
        EXPECT_EQ(left, live) << "not all of the message was freed";
    }
}

}  // namespace

/*
 * Checks the QVS exception classes: the name each one reports, the text toString builds from name,
 * message and detail, the numeric codes, and the inheritance that decides which handler catches
 * which class. Names come from virtual calls, so a caught reference reports its thrown class while
 * a copy by value reports the copied type.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "util/Exceptions.h"

using namespace QVS;

namespace {

struct NameCase {
    std::function<Throwable*()> make;
    const char16_t* name;
};

}  // namespace

TEST(Exceptions, EveryClassNamesItselfAndFormatsThroughItsBase)
{
    // Each factory builds one class with message m, and the name it reports through a Throwable
    // pointer must match the expected name.
    const NameCase cases[] = {
        {[] { return new Throwable(u"m"); }, u"Throwable"},
        {[] { return new Exception(u"m"); }, u"Exception"},
        {[] { return new RuntimeException(u"m"); }, u"RuntimeException"},
        {[] { return new IllegalArgumentException(u"m"); }, u"IllegalArgumentException"},
        {[] { return new IllegalThreadStateException(u"m"); }, u"IllegalThreadStateException"},
        {[] { return new IllegalMonitorStateException(u"m"); }, u"IllegalMonitorStateException"},
        {[] { return new IllegalStateException(u"m"); }, u"IllegalStateException"},
        {[] { return new Win32SystemException(u"m"); }, u"Win32SystemException"},
        {[] { return new TranscodingException(u"m"); }, u"TranscodingException"},
        {[] { return new UTFDataFormatException(u"m"); }, u"UTFDataFormatException"},
    };
    for (const NameCase& c : cases) {
        std::unique_ptr<Throwable> e(c.make());
        const std::u16string name = c.name;
        EXPECT_EQ(name, e->getName());
        // toString joins name and message with ": ", and with an empty detail nothing follows.
        EXPECT_EQ(name + u": m", e->toString());
        EXPECT_EQ(u"m", e->getMessage());
        EXPECT_EQ(e->getMessage(), e->getLocalizedMessage());
        EXPECT_TRUE(e->getDetail().empty());
    }
}

TEST(Exceptions, ToStringLeavesOutEmptyParts)
{
    EXPECT_EQ(u"RuntimeException", RuntimeException().toString());
    EXPECT_EQ(u"IllegalArgumentException: zero sized target buffer",
              IllegalArgumentException(u"zero sized target buffer").toString());

    // The detail follows directly, with no separator, with or without message.
    struct WithDetail : IllegalStateException {
        WithDetail(const std::u16string& m, const std::u16string& d) : IllegalStateException(m)
        {
            // detail is set from a subclass so toString can be checked both with and without a
            // message.
            detail = d;
        }
    };
    // With an empty message the name is followed by the detail alone, with no ": ".
    EXPECT_EQ(u"IllegalStateException\nstack", WithDetail(u"", u"\nstack").toString());
    EXPECT_EQ(u"IllegalStateException: m\nstack", WithDetail(u"m", u"\nstack").toString());
    EXPECT_EQ(u"\nstack", WithDetail(u"m", u"\nstack").getDetail());
}

TEST(Exceptions, Codes)
{
    EXPECT_EQ(0, Exception(u"x").getCode());
    EXPECT_EQ(0, RuntimeException().getCode());
    // The integer constructor stores a code and leaves the message empty.
    EXPECT_EQ(1, RuntimeException(1).getCode());
    EXPECT_TRUE(RuntimeException(1).getMessage().empty());
    // Built from a system code, a Win32SystemException reports code 1 and keeps the system code
    // apart in getExceptionCode.
    Win32SystemException fault(0xC0000005u, nullptr);
    EXPECT_EQ(1, fault.getCode());
    EXPECT_EQ(0xC0000005u, fault.getExceptionCode());
}

TEST(Exceptions, CopiesKeepTheMostDerivedClass)
{
    try {
        try {
            throw IllegalThreadStateException(u"t");
        } catch (const Throwable& e) {
            EXPECT_EQ(std::u16string(u"IllegalThreadStateException"), e.getName());
            // throw; rethrows the original object, so the outer handler for
            // IllegalArgumentException receives an IllegalThreadStateException, one of its
            // subclasses.
            throw;
        }
    } catch (const IllegalArgumentException& e) {
        IllegalArgumentException copy = e;  // slices, as a copy by value should
        EXPECT_EQ(u"IllegalArgumentException: t", copy.toString());
        EXPECT_EQ(u"IllegalThreadStateException: t", e.toString());
    }
}

TEST(Exceptions, HandlersFollowTheTree)
{
    // Returns true for a RuntimeException and false for any other Exception, so the last two
    // classes derive from Exception but not from RuntimeException.
    auto caughtAsRuntime = [](const std::function<void()>& thrower) {
        try {
            thrower();
        } catch (const RuntimeException&) {
            return true;
        } catch (const Exception&) {
            return false;
        }
        return false;
    };
    EXPECT_TRUE(caughtAsRuntime([] { throw IllegalThreadStateException(); }));
    EXPECT_TRUE(caughtAsRuntime([] { throw IllegalMonitorStateException(); }));
    EXPECT_TRUE(caughtAsRuntime([] { throw Win32SystemException(); }));
    EXPECT_FALSE(caughtAsRuntime([] { throw TranscodingException(); }));
    EXPECT_FALSE(caughtAsRuntime([] { throw UTFDataFormatException(); }));

    bool caught = false;
    try {
        throw IllegalThreadStateException();
    } catch (const IllegalArgumentException&) {
        caught = true;
    }
    EXPECT_TRUE(caught);
}

/*
 * Checks QVPSException through gtest: what its text accessors return, that its two code getters
 * agree, which handler catches it, and where overlong texts are cut.
 */
#include <gtest/gtest.h>

#include <string>

#include "psutil/QVPSException.h"

namespace {

TEST(QVPSExceptionTest, TextsAndCodes) {
    QVPSException e(0, u"QVPS_InputStream::SeekBegin", u"seek unsupported");
    // toString joins the exception name and the message with a colon and a space.
    EXPECT_EQ(u"QVPSException: seek unsupported", e.toString());
    EXPECT_EQ(u"seek unsupported", e.getMessage());
    EXPECT_EQ(e.getMessage(), e.getLocalizedMessage());
    EXPECT_EQ(std::u16string(u"QVPS_InputStream::SeekBegin"), e.GetWhere());

    QVPSException copy(QVPSException(4, u"QVPSBinDataWriter::WriteBDLen", u""));
    // With an empty message, toString is the name alone, with no separator.
    EXPECT_EQ(u"QVPSException", copy.toString());
    EXPECT_EQ(4, copy.getCode());
    EXPECT_EQ(4, copy.GetErrorCode());
    EXPECT_EQ(std::u16string(u"QVPSBinDataWriter::WriteBDLen"), copy.GetWhere());
    const QVS::Throwable& asBase = copy;
    EXPECT_EQ(std::u16string(u"QVPSException"), asBase.getName());
}

TEST(QVPSExceptionTest, CaughtAsExceptionNotAsRuntimeException) {
    bool caughtRuntime = false;
    bool caughtException = false;
    try {
        try {
            // This passes the inner RuntimeException handler, so only the outer Exception handler
            // sees code 2.
            throw QVPSException(2, u"w", u"");
        } catch (const QVS::RuntimeException&) {
            caughtRuntime = true;
        }
    } catch (const QVS::Exception& e) {
        caughtException = e.getCode() == 2;
    }
    EXPECT_FALSE(caughtRuntime);
    EXPECT_TRUE(caughtException);
}

TEST(QVPSExceptionTest, OverlongTextsAreCutAt255Units) {
    // 400 units is well past the 255-unit cut, for both the site text and the message.
    std::u16string longText(400, u'x');
    QVPSException e(1, longText.c_str(), longText.c_str());
    EXPECT_EQ(255u, std::u16string(e.GetWhere()).size());
    EXPECT_EQ(255u, std::u16string(e.GetText()).size());
}

}  // namespace

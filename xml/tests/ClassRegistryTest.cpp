/*
 * Checks the class registry singleton, which maps a qualified class name to one text-form factory
 * and one binary-form factory. The first registration of a name stays unless a later one asks to
 * go first, every registration call returns a number one higher than the last, earlier answers do
 * not survive a new registration, and a disabled registry finds no factory.
 */
#include <gtest/gtest.h>

#include "util/Initialize.h"
#include "xml/inc/QV_XMLClassRegistry.h"
#include "xml/inc/QV_XMLNameSpaceMgr.h"
#include "xml/inc/QV_XMLQNameUtil.h"

namespace {

QV_XMLBasedObject* XmlA(const QV_XMLQName&, QV_XMLAttributeList&) { return nullptr; }
QV_XMLBasedObject* XmlB(const QV_XMLQName&, QV_XMLAttributeList&) { return nullptr; }
QV_XMLBasedObject* BinA(const QV_XMLQName&, QV_QuorinParser&) { return nullptr; }
QV_XMLBasedObject* BinB(const QV_XMLQName&, QV_QuorinParser&) { return nullptr; }

}  // namespace

TEST(ClassRegistryTest, FirstRegistrationWinsUnlessAskedToGoFirst)
{
    // The registry and namespace singletons are used only after QVS::initialize.
    QVS::initialize();
    QV_XMLClassRegistry& registry = QV_XMLClassRegistry::instance();
    QV_XMLNameSpaceMgr& names = QV_XMLNameSpaceMgr::instance();
    QV_XMLQName one = names.getNameFromText("crt:One");
    QV_XMLQName two = names.getNameFromText("crt:Two");
    QV_XMLQName otherNs = names.getNameFromText("crt2:One");

    int s0 = registry.registerClass(one, XmlA, BinA, false);
    // A duplicate that does not take effect still advances the returned number by one.
    EXPECT_EQ(registry.registerClass(one, XmlB, BinB, false), s0 + 1);
    EXPECT_EQ(registry.registerClass(two, XmlB, BinB, false), s0 + 2);
    EXPECT_EQ(registry.findXMLFactory(one), &XmlA);
    EXPECT_EQ(registry.findBinaryFactory(one), &BinA);

    // Answers given before a registration do not outlive it.
    EXPECT_EQ(registry.findXMLFactory(two), &XmlB);
    // The last argument true makes this registration replace XmlB and BinB for two.
    EXPECT_EQ(registry.registerClass(two, XmlA, BinA, true), s0 + 3);
    EXPECT_EQ(registry.findXMLFactory(two), &XmlA);
    EXPECT_EQ(registry.findBinaryFactory(two), &BinA);

    // Same local name in another namespace is a different class.
    EXPECT_EQ(registry.findXMLFactory(otherNs), nullptr);
    EXPECT_EQ(registry.findBinaryFactory(names.getNameFromText("crt:Never")), nullptr);

    registry.setEnabled(false);
    // While disabled, even a registered name finds no factory.
    EXPECT_EQ(registry.findXMLFactory(one), nullptr);
    registry.setEnabled(true);
    EXPECT_EQ(registry.findXMLFactory(one), &XmlA);
}

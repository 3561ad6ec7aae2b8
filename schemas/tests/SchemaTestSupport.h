#pragma once

// Checks shared by the tests of every schema: reading and writing documents in
// all three forms, validation, refusal and cloning.

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "schemas/parameters/vexar.h"
#include "util/StringUtils.h"
#include "xml/inc/QV_XMLBasedObjectParser.h"
#include "xml/inc/QV_XMLClassRegistry.h"
#include "xml/inc/QV_XMLNameSpace.h"
#include "xml/inc/QV_XMLNameSpaceMgr.h"
#include "xml/inc/QV_XMLQNameUtil.h"
#include "xml/inc/QV_XMLTreeInvariants.h"

namespace schematest {

typedef std::unique_ptr<QV_XMLBasedObject> Tree;

// Every tree a test reads keeps the invariants of its packed forms.
inline Tree Parse(const std::string& bytes) {
    Tree tree(XMLParseFromBuffer(bytes.data(), static_cast<int>(bytes.size()), QV_XMLBasedObject::staticClassID()));
    if (tree) {
        EXPECT_TRUE(QV_XMLTreeInvariantsHold(*tree));
    }
    return tree;
}

inline std::string Text(const QV_XMLBasedObject& root) { return XMLWriteToString(root, 0); }
inline std::string Binary(const QV_XMLBasedObject& root, bool compressed) {
    return XMLWriteToString(root, compressed ? QV_XMLWriteBinary | QV_XMLWriteCompressed : QV_XMLWriteBinary);
}

// The XML text the writer gives: the declaration, then one CRLF-ended line each.
inline std::string Lines(std::initializer_list<const char*> lines) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    for (const char* l : lines) out += std::string(l) + "\r\n";
    return out;
}

// Parses XML text and writes it back as XML text; the binary forms must give
// the same text again, and a tree read back from them must equal the first.
inline std::string Rewrite(const std::string& input) {
    Tree tree = Parse(input);
    if (!tree) {
        ADD_FAILURE() << "not parsed: " << input;
        return std::string();
    }
    const std::string text = Text(*tree);
    for (bool compressed : {false, true}) {
        Tree back = Parse(Binary(*tree, compressed));
        if (!back) {
            ADD_FAILURE() << "binary form not parsed back";
            continue;
        }
        EXPECT_EQ(Text(*back), text) << (compressed ? "compressed" : "plain") << " binary form";
        EXPECT_TRUE(back->xboIsEqual(*tree) && tree->xboIsEqual(*back));
    }
    return text;
}

// True when xboValidate passes; a refusal must be the integer 0.
inline bool Validates(const QV_XMLBasedObject& o) {
    try {
        o.xboValidate();
        return true;
    } catch (int code) {
        EXPECT_EQ(code, 0);
        return false;
    }
}

// A document is read, and xboValidate passes exactly when `valid` says so.
inline void ExpectValidity(const std::string& doc, bool valid) {
    SCOPED_TRACE(doc);
    Tree tree = Parse(doc);
    ASSERT_TRUE(tree);
    EXPECT_EQ(Validates(*tree), valid);
}

// A document whose attribute value its value class refuses is not accepted:
// the refusal (the integer 0) leaves the parse.
inline bool Refused(const std::string& doc) {
    try {
        Tree tree = Parse(doc);
        return false;
    } catch (int code) {
        EXPECT_EQ(code, 0);
        return true;
    }
}

// A clone equals its original both ways and writes the same text.
inline void ExpectSameClone(const QV_XMLBasedObject& o, const std::string& text) {
    Tree copy(o.xboClone());
    EXPECT_TRUE(QV_XMLTreeInvariantsHold(*copy));
    EXPECT_TRUE(copy->xboIsEqual(o) && o.xboIsEqual(*copy));
    EXPECT_EQ(Text(*copy), text);
}

inline std::string ReadData(const std::string& name) {
    std::ifstream in(std::string(QUORIN_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string PrefixOf(const QV_XMLQName& name) {
    return name.getNameSpace() != nullptr ? AtomText(name.getNameSpace()->getPrefix()) : std::string();
}

// The classes of one schema met anywhere in a tree, typed and generic children alike.
inline void CollectClasses(const QV_XMLBasedObject& o, const std::string& prefix, std::set<std::string>& out) {
    if (PrefixOf(o.xboGetClassID()) == prefix) out.insert(QNameToString(o.xboGetClassID()));
    for (unsigned i = 0; i < o.xboGetChildCount(); ++i) CollectClasses(*o.xboGetChild(i), prefix, out);
}

// A document is read as the class registered under `name`, and so is its
// compressed binary form.
inline void ExpectReadAs(const std::string& doc, const QV_XMLQName& name) {
    Tree tree = Parse(doc);
    ASSERT_TRUE(tree) << doc;
    EXPECT_EQ(tree->xboGetClassID(), name);
    Tree back = Parse(Binary(*tree, true));
    ASSERT_TRUE(back) << doc;
    EXPECT_EQ(back->xboGetClassID(), name);
}

// <prefix>_all_classes.xml uses every class of its schema; written as XML it
// must give <prefix>_all_classes.expected.xml, and that text must come back
// unchanged through both binary forms, read back as an equal tree, and
// through a clone.
inline Tree ExpectFixtureConverts(const std::string& prefix, std::size_t classes) {
    Tree tree = Parse(ReadData(prefix + "_all_classes.xml"));
    if (!tree) {
        ADD_FAILURE() << prefix << " fixture not parsed";
        return tree;
    }
    std::set<std::string> seen;
    CollectClasses(*tree, prefix, seen);
    EXPECT_EQ(seen.size(), classes) << "the fixture must use every class of the schema";
    const std::string text = Text(*tree);
    EXPECT_EQ(text, ReadData(prefix + "_all_classes.expected.xml"));
    EXPECT_EQ(Rewrite(text), text);
    Tree again = Parse(text);
    EXPECT_TRUE(again && again->xboIsEqual(*tree) && tree->xboIsEqual(*again));
    ExpectSameClone(*tree, text);
    EXPECT_TRUE(Validates(*tree));
    return tree;
}

// One class a schema unit registers: its qualified element name and the
// class's own globals.
struct Registered {
    const char* element;
    const int32_t* registrationID;
    const QV_XMLQName& (*staticClassID)();
    QV_XMLFactoryFn xmlFactory;
    QV_QuorinFactoryFn binaryFactory;
};

#define SCHEMA_REG(cls, element) \
    { element, &cls::registrationID, &cls::staticClassID, &cls::createFromXML, &cls::createFromBinary }

struct RegisteredSchema {
    const char* prefix;
    const char* nameSpace;             // as a document declares it
    std::vector<Registered> classes;   // in registration order
};

// Each class is registered in the unit's order in one uninterrupted run, its
// own factories come first under its name, the name lies in the schema's one
// namespace entry, and a document of the bare element is read as the class,
// under the default namespace and under a prefix, and back from binary.
inline void ExpectRegistered(const RegisteredSchema& s) {
    SCOPED_TRACE(s.prefix);
    QV_XMLClassRegistry& registry = QV_XMLClassRegistry::instance();
    const int32_t first = *s.classes.front().registrationID;
    for (std::size_t i = 0; i < s.classes.size(); ++i) {
        const Registered& r = s.classes[i];
        SCOPED_TRACE(r.element);
        const QV_XMLQName name = QV_XMLNameSpaceMgr::instance().getNameFromText(r.element);
        EXPECT_EQ(r.staticClassID(), name);
        EXPECT_EQ(PrefixOf(name), s.prefix);
        EXPECT_EQ(*r.registrationID, first + static_cast<int32_t>(i));
        // The first entry of the name is this class's (the parsers use it).
        EXPECT_EQ(registry.findXMLFactory(name), r.xmlFactory);
        EXPECT_EQ(registry.findBinaryFactory(name), r.binaryFactory);
        const std::string local = std::string(r.element).substr(std::string(r.element).find(':') + 1);
        for (const std::string& doc : {"<" + local + " xmlns=\"" + s.nameSpace + "\"/>",
                                       "<p:" + local + " xmlns:p=\"file:///" + s.nameSpace + "\"/>"})
            ASSERT_NO_FATAL_FAILURE(ExpectReadAs(doc, name));
    }
    const QV_XMLNameSpace* ns = s.classes.front().staticClassID().getNameSpace();
    ASSERT_NE(ns, nullptr);
    EXPECT_EQ(AtomText(ns->getPrefix()), s.prefix);
    EXPECT_EQ(ns->getURI().GetValue().GetText(), QVS::toWide(std::string("file:///") + s.nameSpace));
}

template <class T>
T* As(const Tree& tree) {
    T* typed = dynamic_cast<T*>(tree.get());
    EXPECT_NE(typed, nullptr) << "root is not of the expected class";
    return typed;
}

inline std::vector<std::string> AttributeNames(const QV_XMLBasedObject& o) {
    std::vector<QV_XMLQName> names;
    o.xboGetAttributeNames(names);
    std::vector<std::string> out;
    for (const QV_XMLQName& n : names) out.push_back(QNameToString(n));
    return out;
}

inline bool Equal(const std::string& a, const std::string& b) {
    Tree x = Parse(a), y = Parse(b);
    EXPECT_TRUE(x && y);
    return x && y && x->xboIsEqual(*y);
}

}  // namespace schematest

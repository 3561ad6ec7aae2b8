#pragma once

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>

#include "VexarTestSupport.h"
#include "schemas/tasks/qvac.h"
#include "schemas/tasks/qvop.h"
#include "schemas/tasks/tpcl.h"
#include "schemas/tasks/tpgr.h"
#include "schemas/tasks/ttd.h"
#include "xml/inc/QV_XMLNameSpace.h"

namespace taskstest {

using namespace vexartest;

inline std::string PrefixOf(const QV_XMLQName& name) {
    return name.getNameSpace() != nullptr ? AtomText(name.getNameSpace()->getPrefix()) : std::string();
}

// The classes of one schema met anywhere in a tree, typed and generic children alike.
inline void CollectClasses(const QV_XMLBasedObject& o, const std::string& prefix, std::set<std::string>& out) {
    if (PrefixOf(o.xboGetClassID()) == prefix) out.insert(QNameToString(o.xboGetClassID()));
    for (unsigned i = 0; i < o.xboGetChildCount(); ++i) CollectClasses(*o.xboGetChild(i), prefix, out);
}

// <prefix>_all_classes.xml uses every class of its schema; written as XML it
// must give <prefix>_all_classes.expected.xml, and that text must come back
// unchanged through both binary forms and through a clone.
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
    ExpectSameClone(*tree, text);
    EXPECT_TRUE(Validates(*tree));
    return tree;
}

}  // namespace taskstest

#include "xml/inc/QV_XMLNameSpaceCollector.h"

#include <algorithm>

#include "psutil/QVPSAtom.h"
#include "xml/inc/QV_QuorinWriter.h"
#include "xml/inc/QV_XMLBasedObject.h"
#include "xml/inc/QV_XMLNameSpace.h"
#include "xml/inc/QV_XMLQNameUtil.h"
#include "xml/inc/QV_XMLWriter.h"
#include "psio/QVPS_OutputWriter.h"

namespace {

// A namespace known only as a default (empty prefix) cannot be bound to a
// prefix; the writers declare it as a default where it is used instead.
bool declarable(const QV_XMLNameSpace* ns)
{
    return ns->getPrefix() != nullptr && !ns->getPrefix()->GetName().empty();
}

}  // namespace

QV_XMLNameSpaceCollector::QV_XMLNameSpaceCollector(const QV_XMLNameSpace* ownNameSpace, int flags)
    : ownNameSpace(ownNameSpace), flags(flags)
{
}

void QV_XMLNameSpaceCollector::add(const QV_XMLNameSpace* ns)
{
    if (ns == nullptr || ns == ownNameSpace)
        return;
    // Most subtrees use a handful of namespaces, found fastest in the
    // vector; past that a hash keeps a document with thousands linear.
    if (set.size() < kLinearSearchLimit) {
        if (std::find(set.begin(), set.end(), ns) != set.end())
            return;
    } else {
        if (index.empty())
            index.insert(set.begin(), set.end());
        if (!index.insert(ns).second)
            return;
    }
    set.push_back(ns);
}

void QV_XMLNameSpaceCollector::collect(const QV_XMLBasedObject& element)
{
    // An explicit stack rather than recursion: the walk costs no call depth.
    // One name vector serves every element (the walk runs at each namespace
    // change of the text writer, so its allocations count; most such
    // elements are leaves, which need no stack).
    std::vector<QV_XMLQName> names;
    names.reserve(8);
    auto visit = [&](const QV_XMLBasedObject* e) {
        add(e->getClassID().getNameSpace());
        names.clear();
        e->xboGetAttributeNames(names);
        for (const QV_XMLQName& name : names)
            add(name.getNameSpace());
    };
    visit(&element);
    if (element.xboGetChildCount() == 0)
        return;
    std::vector<const QV_XMLBasedObject*> pending;
    for (unsigned i = element.xboGetChildCount(); i > 0; --i)
        pending.push_back(element.xboGetChild(i - 1));
    while (!pending.empty()) {
        const QV_XMLBasedObject* e = pending.back();
        pending.pop_back();
        visit(e);
        for (unsigned i = e->xboGetChildCount(); i > 0; --i)
            pending.push_back(e->xboGetChild(i - 1));
    }
}

void QV_XMLNameSpaceCollector::collectAttributes(const QV_XMLBasedObject& element)
{
    QV_XMLAttributeNameIterator names(element);
    while (names.next())
        add(names.current().getNameSpace());
}

void QV_XMLNameSpaceCollector::writeBinaryDeclarations(QV_QuorinWriter& writer) const
{
    for (const QV_XMLNameSpace* ns : set) {
        if (declarable(ns))
            writer.declarePrefix(ns);
    }
}

void QV_XMLNameSpaceCollector::writeXMLDeclarations(QV_XMLWriter& writer) const
{
    QVPS_OutputWriter& out = writer.getOutputWriter();
    // Two namespaces a document bound to one prefix in different places
    // share it; one tag may declare a prefix only once.
    std::vector<const QVPSAtom*> written;
    std::unordered_set<const QVPSAtom*> writtenIndex;   // once written outgrows linear search
    auto firstUse = [&](const QVPSAtom* prefix) {
        if (written.size() < kLinearSearchLimit) {
            if (std::find(written.begin(), written.end(), prefix) != written.end())
                return false;
        } else {
            if (writtenIndex.empty())
                writtenIndex.insert(written.begin(), written.end());
            if (!writtenIndex.insert(prefix).second)
                return false;
        }
        written.push_back(prefix);
        return true;
    };
    for (const QV_XMLNameSpace* ns : set) {
        if (!declarable(ns))
            continue;
        const std::string& prefix = ns->getPrefix()->GetName();
        if (prefix == "xml")
            continue;   // bound by definition; XML forbids declaring it otherwise
        if (!firstUse(ns->getPrefix()))
            continue;
        out.PutBytes(" xmlns:", 7);
        writer.writeName(prefix.data(), static_cast<unsigned>(prefix.size()));
        out.PutBytes("=\"", 2);
        writer.writeNameSpaceName(ns);
        out.PutByte('"');
    }
}

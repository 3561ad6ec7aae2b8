#include "xml/inc/QV_XMLNameSpaceCollector.h"

#include <algorithm>

#include "psutil/QVPSAtom.h"
#include "xml/inc/QV_QuorinWriter.h"
#include "xml/inc/QV_XMLBasedObject.h"
#include "xml/inc/QV_XMLBufferAllocator.h"
#include "xml/inc/QV_XMLNameSpace.h"
#include "xml/inc/QV_XMLPrefixBindings.h"
#include "xml/inc/QV_XMLQNameUtil.h"
#include "xml/inc/QV_XMLWriter.h"
#include "psio/QVPS_OutputWriter.h"

namespace {

bool hasOwnPrefix(const QV_XMLNameSpace* ns)
{
    return ns->getPrefix() != nullptr && !ns->getPrefix()->GetName().empty();
}

}  // namespace

QV_XMLNameSpaceCollector::QV_XMLNameSpaceCollector(const QV_XMLNameSpace* ownNameSpace, int flags)
    : ownNameSpace(ownNameSpace), flags(flags)
{
}

void QV_XMLNameSpaceCollector::add(const QV_XMLNameSpace* ns, bool forAttribute)
{
    if (ns == nullptr || ns == ownNameSpace)
        return;
    size_t at = set.size();
    if (set.size() < kLinearSearchLimit) {
        at = static_cast<size_t>(std::find(set.begin(), set.end(), ns) - set.begin());
    } else {
        if (index.empty())
            for (size_t i = 0; i < set.size(); ++i)
                index.emplace(set[i], i);
        auto found = index.emplace(ns, set.size());
        at = found.first->second;
    }
    if (at == set.size()) {
        set.push_back(ns);
        forAttributes.push_back(forAttribute);
    } else if (forAttribute) {
        forAttributes[at] = true;
    }
}

bool QV_XMLNameSpaceCollector::needsPrefix(size_t i) const
{
    // Elements name a namespace through a default declaration; one without a
    // prefix of its own gets one only where an attribute needs it.
    return hasOwnPrefix(set[i]) || forAttributes[i];
}

void QV_XMLNameSpaceCollector::collect(const QV_XMLBasedObject& element)
{
    // An explicit stack rather than recursion: the walk costs no call depth.
    // Attribute names come one at a time, gathered nowhere (the walk runs at
    // each namespace change of the text writer, and the root's covers the
    // whole tree; most such elements are leaves, which need no stack).
    // Most attribute names have no namespace, and most of the others repeat
    // the one before (xml:lang on every translation): both are passed over
    // here, without a call.
    auto addAttribute = [](void* context, const QV_XMLQName& name) {
        auto* collector = static_cast<QV_XMLNameSpaceCollector*>(context);
        const QV_XMLNameSpace* ns = name.getNameSpace();
        if (ns == nullptr || ns == collector->lastForAttribute)
            return;
        collector->add(ns, true);
        collector->lastForAttribute = ns;
    };
    auto visit = [&](const QV_XMLBasedObject* e) {
        const QV_XMLNameSpace* ns = e->getNameSpace();
        if (ns != ownNameSpace && ns != nullptr)   // the usual case costs no call
            add(ns, false);
        e->xboVisitAttributeNames(addAttribute, this);
    };
    visit(&element);
    if (element.xboGetChildCount() == 0)
        return;
    // The root's walk holds every child of the root at once.
    std::vector<const QV_XMLBasedObject*, QV_XMLBufferAllocator<const QV_XMLBasedObject*>> pending;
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
        add(names.current().getNameSpace(), true);
}

void QV_XMLNameSpaceCollector::writeBinaryDeclarations(QV_QuorinWriter& writer) const
{
    for (size_t i = 0; i < set.size(); ++i) {
        if (needsPrefix(i))
            writer.declarePrefix(set[i]);
    }
}

void QV_XMLNameSpaceCollector::choosePrefixesInAge(QV_XMLWriter& writer) const
{
    std::vector<const QV_XMLNameSpace*> chosen;
    for (size_t i = 0; i < set.size(); ++i)
        if (needsPrefix(i) && writer.findPrefix(set[i]) == nullptr)
            chosen.push_back(set[i]);
    if (chosen.size() < 2)
        return;
    std::sort(chosen.begin(), chosen.end(), [](const QV_XMLNameSpace* a, const QV_XMLNameSpace* b) {
        return a->getPosition() < b->getPosition();
    });
    for (const QV_XMLNameSpace* ns : chosen)
        writer.prefixFor(ns);
}

void QV_XMLNameSpaceCollector::writeXMLDeclarations(QV_XMLWriter& writer) const
{
    choosePrefixesInAge(writer);
    QVPS_OutputWriter& out = writer.getOutputWriter();
    for (size_t i = 0; i < set.size(); ++i) {
        const QV_XMLNameSpace* ns = set[i];
        // "xml" is bound by definition; XML forbids declaring it otherwise.
        if (!needsPrefix(i) || QV_XMLPrefixBindings::isXMLNameSpace(ns))
            continue;
        const std::string& prefix = writer.prefixFor(ns)->GetName();
        out.PutBytes(" xmlns:", 7);
        writer.writeName(prefix.data(), static_cast<unsigned>(prefix.size()));
        out.PutBytes("=\"", 2);
        writer.writeNameSpaceName(ns);
        out.PutByte('"');
    }
}

/*
 * Walks a tree depth-first with an explicit stack and reports whether it is consistent: each
 * DOM-backed element and each wide-string attribute value must pass its own CheckInvariants, and
 * each child must exist and name its element as parent.
 */
#include "xml/inc/QV_XMLTreeInvariants.h"

#include <vector>

#include "xml/inc/QV_XMLBasedObject_DOM.h"
#include "xml/inc/XMLPD_WString.h"

bool QV_XMLTreeInvariantsHold(const QV_XMLBasedObject& root)
{
    std::vector<const QV_XMLBasedObject*> pending{&root};
    std::vector<QV_XMLQName> names;
    while (!pending.empty()) {
        const QV_XMLBasedObject* element = pending.back();
        pending.pop_back();
        const auto* dom = dynamic_cast<const QV_XMLBasedObject_DOM*>(element);
        if (dom != nullptr && !dom->CheckInvariants())
            return false;
        // One names vector serves every element, cleared before each is read.
        names.clear();
        element->xboGetAttributeNames(names);
        for (const QV_XMLQName& name : names) {
            const auto* text = dynamic_cast<const XMLPD_WString*>(element->xboGetAttribute(name));
            if (text != nullptr && !text->CheckInvariants())
                return false;
        }
        const unsigned count = element->xboGetChildCount();
        for (unsigned i = 0; i < count; ++i) {
            const QV_XMLBasedObject* child = element->xboGetChild(i);
            // The first failure returns false at once, leaving the rest of the tree unvisited.
            if (child == nullptr || child->getParent() != element)
                return false;
            pending.push_back(child);
        }
    }
    return true;
}

#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

class QV_XMLBasedObject;
class QV_XMLNameSpace;
class QV_QuorinWriter;
class QV_XMLWriter;

// Gathers the namespaces that a subtree uses (element names and attribute
// names) apart from one's own, so that a writer can declare their prefixes
// once, ahead of the subtree.
class QV_XMLNameSpaceCollector {
public:
    QV_XMLNameSpaceCollector(const QV_XMLNameSpace* ownNameSpace, int flags);

    void collect(const QV_XMLBasedObject& element);
    // Only the namespaces of the element's own attribute names.
    void collectAttributes(const QV_XMLBasedObject& element);

    // Tag 4, "xmlns", prefix atom, namespace name for each collected namespace.
    void writeBinaryDeclarations(QV_QuorinWriter& writer) const;
    // " xmlns:prefix="name"" for each collected namespace.
    void writeXMLDeclarations(QV_XMLWriter& writer) const;

    const std::vector<const QV_XMLNameSpace*>& getNameSpaces() const { return set; }

private:
    void add(const QV_XMLNameSpace* ns, bool forAttribute);
    bool needsPrefix(size_t i) const;
    // Two namespaces may claim one prefix; the one the process made first
    // gets it. The subtree's attributes come in an order that may follow
    // the order they were read in, so choosing in that order would give a
    // document read back another prefix choice, and its text another form.
    void choosePrefixesInAge(QV_XMLWriter& writer) const;

    const QV_XMLNameSpace* ownNameSpace;
    static constexpr size_t kLinearSearchLimit = 16;
    std::vector<const QV_XMLNameSpace*> set;   // in order of first use
    std::vector<bool> forAttributes;           // per entry: an attribute name uses it
    // Most subtrees use a handful of namespaces, found fastest in the vector;
    // past that this index (namespace -> position) keeps thousands linear.
    std::unordered_map<const QV_XMLNameSpace*, size_t> index;
    // The namespace last added for an attribute: adding it again changes nothing.
    const QV_XMLNameSpace* lastForAttribute = nullptr;
    int flags;
};

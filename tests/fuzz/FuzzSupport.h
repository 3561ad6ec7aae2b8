#pragma once

// Shared by the fuzz targets: parse and write without letting an expected
// refusal look like a fault, and stop loudly when a property breaks.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "util/Initialize.h"
#include "xml/inc/QV_XMLBasedObject.h"
#include "xml/inc/QV_XMLBasedObjectParser.h"
#include "xml/inc/QV_XMLNameSpace.h"
#include "xml/inc/QV_XMLQName.h"
#include "xml/inc/QV_XMLTreeInvariants.h"
#include "psutil/QVPSAtom.h"

namespace fuzz {

inline void initializeOnce()
{
    static const bool done = (QVS::initialize(), true);
    (void)done;
}

// A failed property is a finding: abort so that the fuzzer keeps the input.
[[noreturn]] inline void fail(const char* what, const std::string& detail = std::string())
{
    std::fprintf(stderr, "property violated: %s\n%s\n", what, detail.c_str());
    std::abort();
}

// Null when the input holds no document; throwing is one way of refusing.
// Every tree built keeps the invariants of its packed forms.
inline std::unique_ptr<QV_XMLBasedObject> parse(const void* data, size_t size,
                                                 uint64_t parseAheadFrom = QV_XMLParseAheadFrom)
{
    if (size >= (size_t(1) << 31))
        return nullptr;
    std::unique_ptr<QV_XMLBasedObject> tree;
    try {
        tree.reset(XMLParseFromBuffer(data, static_cast<int>(size), QV_XMLBasedObject::staticClassID(), parseAheadFrom));
    } catch (...) {
        return nullptr;
    }
    if (tree && !QV_XMLTreeInvariantsHold(*tree))
        fail("tree breaks the invariants of its packed forms");
    return tree;
}

inline std::unique_ptr<QV_XMLBasedObject> parse(const std::string& bytes)
{
    return parse(bytes.data(), bytes.size());
}

// All three forms of one tree; a writer may refuse a value it cannot write.
struct Written {
    bool ok = false;
    std::string text, plain, compressed;
};

inline Written writeAll(const QV_XMLBasedObject& root)
{
    Written w;
    try {
        w.text = XMLWriteToString(root, 0);
        w.plain = XMLWriteToString(root, QV_XMLWriteBinary);
        w.compressed = XMLWriteToString(root, QV_XMLWriteBinary | QV_XMLWriteCompressed);
        w.ok = true;
    } catch (...) {
    }
    return w;
}

// The writer's text with the attributes of every start tag in sorted order:
// extra attributes are stored in hash-slot order, which depends on the order
// they were read in, so equal trees may list them differently. Relies on the
// writer escaping '"', '<' and '>' in values.
inline std::string canonical(const std::string& text)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('<', i);
        if (open == std::string::npos) {
            out.append(text, i, std::string::npos);
            break;
        }
        out.append(text, i, open - i);
        if (text.compare(open, 9, "<![CDATA[") == 0) {
            const size_t close = text.find("]]>", open);
            const size_t stop = close == std::string::npos ? text.size() : close + 3;
            out.append(text, open, stop - open);
            i = stop;
            continue;
        }
        size_t close = text.find('>', open);
        if (close == std::string::npos)
            close = text.size() - 1;
        std::string tag = text.substr(open, close - open + 1);
        // Split "<name a="1" b="2"/>" into the name, the attributes and the end.
        std::vector<std::string> attributes;
        size_t p = tag.find(' ');
        std::string head = tag.substr(0, p == std::string::npos ? tag.size() : p);
        std::string tail;
        while (p != std::string::npos && p < tag.size()) {
            const size_t q1 = tag.find('"', p);
            const size_t q2 = q1 == std::string::npos ? q1 : tag.find('"', q1 + 1);
            if (q2 == std::string::npos) {
                tail = tag.substr(p);
                break;
            }
            attributes.push_back(tag.substr(p + 1, q2 - p));
            p = q2 + 1;
            if (p < tag.size() && tag[p] != ' ') {
                tail = tag.substr(p);
                break;
            }
        }
        if (head.size() == tag.size())
            head.clear(), tail = tag;
        std::sort(attributes.begin(), attributes.end());
        out += head;
        for (const std::string& a : attributes)
            out += ' ' + a;
        out += tail;
        i = close + 1;
    }
    return out;
}

// Numbers are written in fixed notation, but read back only up to a short
// text length (31 characters for a real): a huge value in a binary document
// gives XML text that the text reader refuses. A long digit run marks it.
inline bool hasHugeNumber(const std::string& text)
{
    size_t run = 0;
    for (char c : text) {
        run = (c >= '0' && c <= '9') ? run + 1 : 0;
        if (run >= 25)
            return true;
    }
    return false;
}

// Checks one written form: it reads back, unless it is text holding a huge
// number; returns the tree read, or null when skipped.
inline std::unique_ptr<QV_XMLBasedObject> readBack(const std::string& bytes, bool isText, const Written& from,
                                                   const char* label)
{
    std::unique_ptr<QV_XMLBasedObject> back = parse(bytes);
    if (!back && !(isText && hasHugeNumber(bytes)))
        fail("written form does not parse back", std::string(label) + "\n" + from.text);
    return back;
}

// Every element's and attribute's expanded name (namespace name and local
// name), in document order, attributes sorted: what every written form must
// read back to, whatever prefixes the writers chose.
inline std::string expandedNames(const QV_XMLBasedObject& root)
{
    auto expanded = [](const QV_XMLQName& name) {
        std::string out = "{";
        if (const QV_XMLNameSpace* ns = name.getNameSpace()) {
            for (char16_t u : ns->getURI().GetValue().GetText())
                out += u < 0x80 ? static_cast<char>(u) : '?';
            out += '@' + std::to_string(reinterpret_cast<uintptr_t>(ns));
        }
        return out + "}" + name.getLocalName()->GetName();
    };
    std::string out;
    std::vector<const QV_XMLBasedObject*> pending{&root};
    std::vector<QV_XMLQName> names;
    while (!pending.empty()) {
        const QV_XMLBasedObject* e = pending.back();
        pending.pop_back();
        out += "<" + expanded(e->getClassID());
        names.clear();
        e->xboGetAttributeNames(names);
        std::vector<std::string> attributes;
        for (const QV_XMLQName& name : names)
            attributes.push_back(expanded(name));
        std::sort(attributes.begin(), attributes.end());
        for (const std::string& a : attributes)
            out += " " + a;
        out += " children=" + std::to_string(e->xboGetChildCount()) + ">\n";
        for (unsigned i = e->xboGetChildCount(); i > 0; --i)
            pending.push_back(e->xboGetChild(i - 1));
    }
    return out;
}

// What any parsed tree must keep. Every written form reads back: what one
// conversion gives, the next one accepts. Input that is itself lenient (an
// undeclared prefix, a name that is no qualified name, a rebound "xml"
// prefix) may change in its first conversion, so the exact properties are
// checked on the tree read back from the first text, the settled tree: its
// binary forms read back as equal trees, and all three of its forms write
// the same XML text again (attribute order aside).
inline void checkRoundTrips(const QV_XMLBasedObject& tree)
{
    const Written first = writeAll(tree);
    if (!first.ok) {
        // Whatever a writer gives still reads back, even where another
        // writer refuses the tree: what ToBinary returns, FromBinary takes.
        for (int flags : {int(QV_XMLWriteBinary), QV_XMLWriteBinary | QV_XMLWriteCompressed}) {
            Written one;
            try {
                one.plain = XMLWriteToString(tree, flags);
            } catch (...) {
                continue;
            }
            readBack(one.plain, false, one, flags & QV_XMLWriteCompressed ? "compressed binary" : "plain binary");
        }
        return;
    }
    std::unique_ptr<QV_XMLBasedObject> settled = readBack(first.text, true, first, "XML text");
    std::unique_ptr<QV_XMLBasedObject> fromPlain = readBack(first.plain, false, first, "plain binary");
    std::unique_ptr<QV_XMLBasedObject> fromCompressed = readBack(first.compressed, false, first, "compressed binary");
    // Names never change, not even in the first conversion.
    const std::string names = expandedNames(tree);
    const std::pair<const char*, const QV_XMLBasedObject*> firstForms[] = {
        {"XML text", settled.get()}, {"plain binary", fromPlain.get()}, {"compressed binary", fromCompressed.get()}};
    for (const auto& [label, back] : firstForms) {
        if (back != nullptr && expandedNames(*back) != names)
            fail("written form reads back to other names",
                 std::string(label) + "\n" + first.text + "\n---\n" + names + "---\n" + expandedNames(*back));
    }
    if (!settled)
        settled = std::move(fromPlain);

    // Each lenient name loses one unknown prefix per conversion ("a:b:c"
    // then "b:c" then "c"): convert until the text stays the same.
    Written out = writeAll(*settled);
    for (int round = 0; out.ok && round < 64; ++round) {
        std::unique_ptr<QV_XMLBasedObject> next = parse(out.text);
        if (!next)
            break;
        Written again = writeAll(*next);
        if (!again.ok)
            break;
        // Equal texts can still come from unequal trees (an attribute without
        // namespace and one in its element's namespace read the same): the
        // settled tree is the one read from the text that no longer changes.
        const bool same = canonical(again.text) == canonical(out.text);
        settled = std::move(next);
        out = std::move(again);
        if (same)
            break;
    }
    if (!out.ok)
        fail("settled tree cannot be written", first.text);
    const std::string expected = canonical(out.text);
    const std::pair<const char*, const std::string*> forms[] = {
        {"XML text", &out.text}, {"plain binary", &out.plain}, {"compressed binary", &out.compressed}};
    for (const auto& [label, bytes] : forms) {
        const bool isText = bytes == &out.text;
        std::unique_ptr<QV_XMLBasedObject> back = readBack(*bytes, isText, out, label);
        if (!back)
            continue;
        const Written again = writeAll(*back);
        if (!again.ok)
            fail("tree read back from a written form cannot be written", label);
        // A NaN value is unequal to itself, so a tree holding one never
        // compares equal; such trees must still write the same text
        // (attribute order aside, as everywhere here).
        if (!isText && !back->xboIsEqual(*settled) && canonical(again.text) != expected)
            fail("binary form parses back to a different tree", std::string(label) + "\n" + out.text);
        if (canonical(again.text) != expected)
            fail("text written again differs", std::string(label) + "\n" + out.text + "\n---\n" + again.text);
    }
}

}  // namespace fuzz

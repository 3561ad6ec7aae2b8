#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "psutil/QVPSAtom.h"
#include "util/Initialize.h"
#include "util/Exceptions.h"
#include "util/Tracer.h"
#include "xml/inc/QV_XMLBasedObject.h"
#include "xml/inc/QV_XMLBasedObjectParser.h"
#include "xml/inc/QV_XMLBasedObject_DOM.h"
#include "xml/inc/QV_XMLNameSpace.h"
#include "xml/inc/QV_XMLNameSpaceMgr.h"
#include "xml/inc/QV_XMLQNameUtil.h"
#include "xml/inc/QV_XMLTreeInvariants.h"
#include "xml/inc/XMLPD_URI.h"
#include "xml/inc/XMLPD_WString.h"

namespace xmltest {

// Records what the "system" tracer is offered, for the levels in `flags`:
// each text, and beside it the call site as "source:line".
class CapturingTracer : public QVS::Tracer {
public:
    void log(int32_t, const std::string& text, int32_t line, const char* file) override
    {
        texts.push_back(text);
        sites.push_back(std::string(file) + ":" + std::to_string(line));
    }
    void clear()
    {
        texts.clear();
        sites.clear();
    }
    std::vector<std::string> texts;
    std::vector<std::string> sites;
};

// The process's "system" tracer, registered once; tests set its flags and
// clear its texts.
inline CapturingTracer& systemTracer()
{
    static CapturingTracer* tracer = [] {
        QVS::initialize();
        auto owned = std::make_unique<CapturingTracer>();
        CapturingTracer* raw = owned.get();
        QVS::registerTracer("system", std::move(owned));
        return raw;
    }();
    return *tracer;
}

inline bool traced(const std::string& text)
{
    for (const std::string& t : systemTracer().texts)
        if (t == text)
            return true;
    return false;
}

// The site the text was traced from ("source:line"), or "(not traced)".
inline std::string tracedFrom(const std::string& text)
{
    const CapturingTracer& tracer = systemTracer();
    for (size_t i = 0; i < tracer.texts.size(); ++i)
        if (tracer.texts[i] == text)
            return tracer.sites[i];
    return "(not traced)";
}

inline std::u16string U(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

inline QV_XMLQName Name(const char* local, const QV_XMLNameSpace* ns = nullptr)
{
    return QV_XMLQName(ns, AtomFromString(local));
}

// A namespace entry of the process (prefix and namespace name).
inline const QV_XMLNameSpace* NameSpace(const char* prefix, const char* uri)
{
    QVS::initialize();
    std::u16string wide = U(uri);
    return QV_XMLNameSpaceMgr::instance().registerNameSpace(AtomFromString(prefix), XMLPD_URI(wide.c_str()));
}

// A generic element; children are attached in order.
inline std::unique_ptr<QV_XMLBasedObject_DOM> Element(const QV_XMLQName& name)
{
    QVS::initialize();
    return std::make_unique<QV_XMLBasedObject_DOM>(name);
}

inline QV_XMLBasedObject_DOM* AddChild(QV_XMLBasedObject& parent, const QV_XMLQName& name)
{
    auto* child = new QV_XMLBasedObject_DOM(name);
    parent.xboAddChild(child);
    return child;
}

inline void SetAttr(QV_XMLBasedObject_DOM& e, const QV_XMLQName& name, const std::string& value)
{
    e.setExtraAttribute(name, XMLPD_WString(U(value)));
}

// Every tree a test reads keeps the invariants of its packed forms.
inline std::unique_ptr<QV_XMLBasedObject> Parse(const std::string& bytes)
{
    systemTracer();
    std::unique_ptr<QV_XMLBasedObject> tree(
        XMLParseFromBuffer(bytes.data(), static_cast<int>(bytes.size()), QV_XMLBasedObject::staticClassID()));
    if (tree) {
        EXPECT_TRUE(QV_XMLTreeInvariantsHold(*tree));
    }
    return tree;
}

inline std::string Bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s.push_back(static_cast<char>(b));
    return s;
}

inline const std::string kPlainHeader = std::string("VESKQUORIN") + Bytes({2, 0});
inline const std::string kZipHeader = std::string("VESKQUORINZIP") + Bytes({2, 0});

inline std::string Text(const QV_XMLBasedObject& e)
{
    const std::u16string& t = e.getText().GetValue();
    return std::string(t.begin(), t.end());
}

inline std::string Local(const QV_XMLBasedObject& e)
{
    return AtomText(e.getClassID().getLocalName());
}

inline std::string AttrValue(const QV_XMLBasedObject& e, const QV_XMLQName& name)
{
    const XMLPD_Base* v = e.xboGetAttribute(name);
    if (v == nullptr)
        return "<none>";
    const std::u16string& t = static_cast<const XMLPD_WString*>(v)->GetValue();
    return std::string(t.begin(), t.end());
}

// n copies of s, one after the other.
inline std::string Repeat(const std::string& s, size_t n)
{
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

}  // namespace xmltest

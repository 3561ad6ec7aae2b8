/*
 * Parses a UTF-16 URI into scheme, host, port, path and fragment, normalizes the path and caches a
 * hash, then writes the parts back as text, compares them case-folded and builds a folded lookup
 * key. Parse clears every field first, so one object can be parsed again and again. It trims,
 * drops a leading "url:", accepts only the five schemes in the table (anything else stays in the
 * path under "file"), then cuts off the fragment and the "//" authority. Dot segments go before
 * parent segments, and the hash is taken last from the finished fields.
 */
#include "xml/inc/QV_URI.h"

#include <string>

#include "util/NumberText.h"
#include "util/StringUtils.h"

namespace {

// The index of a scheme in this table is the kind SchemeKindOf returns, so the order of these
// names fixes the kinds.
const char16_t kSchemes[5][6] = {u"file", u"http", u"https", u"ftp", u"cid"};

// Strings of unequal length never match; otherwise each pair of code units must match after
// FoldCase.
bool equalFolded(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (QV_URI::FoldCase(a[i]) != QV_URI::FoldCase(b[i]))
            return false;
    return true;
}

bool endsWith(const std::u16string& s, const char16_t* tail, size_t n)
{
    // tail must hold at least n code units; a string shorter than n never matches.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Replaces every "/./" by "/", first occurrence first. One pass gives the
// same result: a replacement can only form a new occurrence at its own end.
void removeDotSegments(std::u16string& path)
{
    std::u16string out;
    out.reserve(path.size());
    for (char16_t c : path) {
        out.push_back(c);
        // Checked only when a '/' arrives, so "a/./b" becomes "a/./", is cut back by two to "a/",
        // and ends as "a/b".
        if (c == u'/' && endsWith(out, u"/./", 3))
            out.resize(out.size() - 2);
    }
    path.swap(out);
}

// Removes every "/../" with the segment before it, first occurrence first:
// the path keeps the text before the last "/" in front of the occurrence and
// the text after "/..". Done in one pass; the text already passed never holds
// an occurrence, so the next one is always at or after the join.
void removeParentSegments(std::u16string& path)
{
    std::u16string out;
    out.reserve(path.size());
    for (char16_t c : path) {
        out.push_back(c);
        while (c == u'/' && endsWith(out, u"/../", 4)) {
            size_t p = out.size() - 4;
            // For "/a/b/../c", the '/' after ".." gives p = 4 and q = 2, so out becomes "/a" plus
            // "/" and ends as "/a/c". An occurrence at the very start, with no "/" before it,
            // leaves just "/".
            size_t q = p == 0 ? std::u16string::npos : out.rfind(u'/', p - 1);
            out.resize(q == std::u16string::npos ? 0 : q);
            out.push_back(u'/');
        }
    }
    path.swap(out);
}

}  // namespace

char16_t QV_URI::FoldCase(char16_t c)
{
    // Folds ASCII A-Z and the Latin-1 capitals U+00C0 to U+00DE, except the multiplication sign
    // U+00D7, by adding 0x20. Every other code unit is returned as it is.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<char16_t>(c + 0x20);
    return c;
}

int QV_URI::SchemeKindOf(const std::u16string& scheme)
{
    // Matching ignores case, so "HTTP" gets the same kind as "http".
    for (int k = 0; k < 5; ++k)
        if (equalFolded(scheme, kSchemes[k]))
            return k;
    return kOther;
}

void QV_URI::Parse(const char16_t* text)
{
    // A null text parses as the empty string.
    size_t length = text != nullptr ? std::char_traits<char16_t>::length(text) : 0;
    Parse(text, length);
}

void QV_URI::Parse(const char16_t* textIn, size_t length)
{
    std::u16string text = textIn != nullptr ? std::u16string(textIn, length) : std::u16string();
    scheme.clear();
    host.clear();
    port = -1;
    path.clear();
    fragment.clear();

    size_t limit = text.size();
    // Every code unit up to 32, which covers controls and space, is trimmed from both ends.
    while (limit > 0 && text[limit - 1] <= 32)
        --limit;
    size_t start = 0;
    while (start < limit && text[start] <= 32)
        ++start;
    // The "url:" prefix is matched case-sensitively.
    if (limit - start >= 4 && text.compare(start, 4, u"url:") == 0)
        start += 4;

    // The scheme search stops at the first '/' or ':'. For "C:\x" the candidate "C" is no known
    // scheme, so start stays put, the scheme becomes "file" and the path becomes "/C:\x".
    if (start < limit && text[start] != u'#') {
        for (size_t i = start; i < limit; ++i) {
            if (text[i] == u'/')
                break;
            if (text[i] == u':') {
                std::u16string candidate = text.substr(start, i - start);
                if (SchemeKindOf(candidate) != kOther) {
                    scheme = candidate;
                    start = i + 1;
                }
                break;
            }
        }
    }
    if (scheme.empty())
        scheme = u"file";

    // The fragment is everything after the first '#' up to the trimmed end, and it is cut off
    // before the authority is split, so a ':' or '/' inside it cannot affect host or port.
    size_t hashPos = text.find(u'#', start);
    if (hashPos != std::u16string::npos && hashPos < limit) {
        fragment = text.substr(hashPos + 1, limit - hashPos - 1);
        limit = hashPos;
    }

    if (limit - start >= 2 && text[start] == u'/' && text[start + 1] == u'/') {
        size_t authority = start + 2;
        size_t pathStart = text.find(u'/', authority);
        if (pathStart == std::u16string::npos || pathStart > limit)
            pathStart = limit;
        size_t colon = text.find(u':', authority);
        if (colon != std::u16string::npos && colon < pathStart) {
            port = QVS::parseInt32(text.data() + colon + 1, text.data() + pathStart);
            host = text.substr(authority, colon - authority);
        } else {
            host = text.substr(authority, pathStart - authority);
        }
        path.clear();
        start = pathStart;
    }

    int kind = GetSchemeKind();
    if (start < limit) {
        std::u16string rest = text.substr(start, limit - start);
        // A relative rest gets a leading "/" unless the scheme is cid, whose path is kept exactly
        // as written.
        if (rest[0] == u'/')
            path = rest;
        else
            path = (kind == kCid ? std::u16string() : std::u16string(u"/")) + rest;
    }
    if (path.empty() && kind != kCid)
        path = u"/";
    // Parent segments are removed after dot segments, so "/a/./../b" first becomes "/a/../b" and
    // then "/b".
    removeDotSegments(path);
    removeParentSegments(path);
    // The hash reflects the fields as they stand at the end of Parse.
    hash = ComputeHash();
}

std::u16string QV_URI::GetText() const
{
    std::u16string out = scheme;
    out += u':';
    // The port is written only when there is a host and it is above zero; -1, meaning no port,
    // never appears.
    if (!host.empty()) {
        out += u"//";
        out += host;
        if (port > 0) {
            out += u':';
            std::string digits = std::to_string(port);
            out.append(digits.begin(), digits.end());
        }
    } else if (GetSchemeKind() != kCid) {
        out += u"//";
    }
    out += path;
    if (!fragment.empty()) {
        out += u'#';
        out += fragment;
    }
    return out;
}

bool QV_URI::operator==(const QV_URI& other) const
{
    // Ports must match exactly, while the four strings match ignoring case; the cached hash plays
    // no part.
    return port == other.port && equalFolded(scheme, other.scheme) && equalFolded(host, other.host) &&
           equalFolded(path, other.path) && equalFolded(fragment, other.fragment);
}

std::u16string QV_URI::FoldedKey() const
{
    std::u16string key;
    // Each part is written folded, then a NUL, then its length as low and high 16-bit halves, so
    // text cannot move across part boundaries and give a second pair of URIs the same key.
    for (const std::u16string* part : {&scheme, &host, &path, &fragment}) {
        for (char16_t c : *part)
            key += FoldCase(c);
        key += u'\0';
        key += static_cast<char16_t>(part->size() & 0xFFFF);
        key += static_cast<char16_t>(part->size() >> 16);
    }
    // A port of 0 or below, or one without a host, is never written: such
    // URIs write, and so read back, alike, and must key alike (a namespace is
    // known by its name as written).
    const uint32_t written = port > 0 && !host.empty() ? static_cast<uint32_t>(port) : 0xFFFFFFFFu;
    // The port, or the all-ones mark, goes in as low then high 16 bits.
    key += static_cast<char16_t>(written & 0xFFFF);
    key += static_cast<char16_t>(written >> 16);
    return key;
}

uint64_t QV_URI::ComputeHash() const
{
    // m is passed unchanged to each string hash, and the four results are combined with XOR.
    const uint64_t m = 11009;
    uint64_t h = QVS::hashString(scheme.c_str(), m) ^ QVS::hashString(host.c_str(), m) ^
                 QVS::hashString(path.c_str(), m) ^ QVS::hashString(fragment.c_str(), m);
    // The port goes through uint32_t first, so -1 contributes 0xFFFFFFFF.
    return h ^ static_cast<uint64_t>(static_cast<uint32_t>(port));
}

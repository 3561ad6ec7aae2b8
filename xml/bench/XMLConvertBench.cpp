// Conversion speed and memory of the parse/write entry points, measured
// against the work they cannot avoid: for XML text -> compressed binary, a
// bare SAX parse of the text plus a level-5 deflate of the plain binary body;
// for compressed binary -> XML text, an inflate plus writing the text bytes to
// memory. Prints the ratios (goal: at most 2.0) and peak heap per input byte
// (goal: at most 10 for text input).
//
// Usage: xml_bench [file.xml ...]   (a generated document of ~12 MB is always
// measured; /usr/share/mime/packages/freedesktop.org.xml is added when present)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <zlib.h>

#include "util/Initialize.h"
#include "xml/inc/QV_XMLBasedObject.h"
#include "xml/inc/QV_XMLBasedObjectParser.h"
#include "xml/inc/QV_XMLObjectPool.h"

// --- heap accounting -------------------------------------------------------

namespace {
// Bytes currently allocated through the replaced operator new, and the highest that count has
// reached since a caller last reset peakBytes.
size_t liveBytes = 0;
size_t peakBytes = 0;
}  // namespace

void* operator new(size_t n)
{
    // Each allocation carries a 16-byte header that records the requested size; the caller gets
    // the address just after it, which keeps malloc's alignment up to 16 bytes.
    void* p = std::malloc(n + 16);
    if (p == nullptr)
        throw std::bad_alloc();
    *static_cast<size_t*>(p) = n;
    liveBytes += n;
    if (liveBytes > peakBytes)
        peakBytes = liveBytes;
    return static_cast<char*>(p) + 16;
}

void operator delete(void* p) noexcept
{
    if (p == nullptr)
        return;
    char* base = static_cast<char*>(p) - 16;
    // The size recorded by operator new is taken back off the live count.
    liveBytes -= *reinterpret_cast<size_t*>(base);
    std::free(base);
}

// The sized and array forms share the same header-based accounting.
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void* operator new[](size_t n) { return operator new(n); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

template <class F>
double best(int runs, F f)
{
    // The least of the run times is returned; 1e30 lies above any real timing.
    double t = 1e30;
    for (int i = 0; i < runs; ++i) {
        auto a = Clock::now();
        f();
        double s = seconds(a, Clock::now());
        if (s < t)
            t = s;
    }
    return t;
}

std::string generated(size_t targetBytes)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<jd:job xmlns:jd=\"http://example.com/jobdescription.xsd\" "
                    "xmlns:p=\"http://example.com/Vexar.xsd\" id=\"bench\">\n";
    // Whole steps are appended until the text reaches targetBytes, so the result can pass the
    // target by up to one step: 12u << 20 asks for 12,582,912 bytes.
    for (size_t i = 0; s.size() < targetBytes; ++i) {
        s += "  <jd:step name=\"step" + std::to_string(i) + "\" order=\"" + std::to_string(i % 97) +
             "\" enabled=\"true\">\n"
             "    <p:param key=\"resolution\" value=\"" + std::to_string(300 + i % 7) + ".5\"/>\n"
             "    <p:param key=\"colour &amp; tone\" value=\"CMYK\">caf\xC3\xA9 au lait &lt;"
             + std::to_string(i) + "&gt;</p:param>\n"
             "    <jd:note>Some descriptive text for the step, long enough to matter.</jd:note>\n"
             "  </jd:step>\n";
    }
    s += "</jd:job>\n";
    return s;
}

double saxBaseline(const std::string& text)
{
    using namespace XERCES_CPP_NAMESPACE;
    return best(3, [&] {
        SAXParser parser;
        // Validation and namespace handling are off, and HandlerBase's default handlers do nothing
        // with the events. The parser is built inside each timed run.
        parser.setValidationScheme(SAXParser::Val_Never);
        parser.setDoNamespaces(false);
        HandlerBase handler;
        parser.setDocumentHandler(&handler);
        parser.setErrorHandler(&handler);
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "bench", false);
        parser.parse(source);
    });
}

double deflateBaseline(const std::string& body)
{
    // compressBound gives the largest output compress2 can need, so the buffer always fits; the
    // buffer is allocated outside the timing.
    std::vector<unsigned char> out(compressBound(body.size()));
    return best(3, [&] {
        uLongf n = out.size();
        compress2(out.data(), &n, reinterpret_cast<const Bytef*>(body.data()), body.size(), 5);
    });
}

double inflateBaseline(const std::string& zipBody, size_t plainSize)
{
    // The plain size plus 1024 bytes of slack is given as room for the inflated output.
    std::vector<unsigned char> out(plainSize + 1024);
    return best(3, [&] {
        uLongf n = out.size();
        uncompress(out.data(), &n, reinterpret_cast<const Bytef*>(zipBody.data()), zipBody.size());
    });
}

double memoryWriteBaseline(const std::string& bytes)
{
    return best(3, [&] {
        std::string copy;
        copy.reserve(65536);
        // The bytes are copied in 4096-byte pieces into a string that starts with 65536 reserved
        // and grows as needed; the size check aborts if a piece was lost.
        for (size_t i = 0; i < bytes.size(); i += 4096)
            copy.append(bytes, i, 4096);
        if (copy.size() != bytes.size())
            std::abort();
    });
}

void measure(const char* label, const std::string& text)
{
    const QV_XMLQName& any = QV_XMLBasedObject::staticClassID();
    auto parse = [&](const std::string& bytes) {
        return XMLParseFromBuffer(bytes.data(), static_cast<int>(bytes.size()), any);
    };

    // Text -> compressed binary, and its peak heap. The pool's blocks lie
    // apart from the heap and only grow in number until the tree goes:
    // counted then, less the one it held before.
    size_t base = liveBytes;
    size_t blocksBefore = QV_XMLObjectPool::BlockCount();
    size_t blocks = blocksBefore;
    peakBytes = liveBytes;
    std::string zip;
    {
        QV_XMLBasedObject* root = parse(text);
        if (root == nullptr) {
            std::printf("%s: not parsed\n", label);
            return;
        }
        // The zip string kept here is the input for the later binary-to-text runs.
        zip = XMLWriteToString(*root, 3);
        blocks = QV_XMLObjectPool::BlockCount();
        delete root;
    }
    // Pool growth is counted in whole blocks: if 5 blocks were added and the heap peaked 40 MB
    // above base, the total is 40 MB plus 5 * BlockBytes, divided by the text size.
    size_t poolBytes = (blocks - blocksBefore) * QV_XMLObjectPool::BlockBytes;
    double peakPerByte = static_cast<double>(peakBytes - base + poolBytes) / text.size();

    double toBinary = best(3, [&] {
        QV_XMLBasedObject* root = parse(text);
        std::string out = XMLWriteToString(*root, 3);
        delete root;
    });
    // A separate parse, outside any timing, gives the plain and xml strings the baselines need.
    QV_XMLBasedObject* root = parse(text);
    std::string plain = XMLWriteToString(*root, 1);
    std::string xml = XMLWriteToString(*root, 0);
    delete root;
    const size_t header = 12;
    // The first header bytes of plain are skipped, so only its body is deflated.
    double toBinaryBase = saxBaseline(text) + deflateBaseline(plain.substr(header));

    double fromBinary = best(3, [&] {
        QV_XMLBasedObject* r = parse(zip);
        std::string out = XMLWriteToString(*r, 0);
        delete r;
    });
    // The baseline inflates zip from byte header + 3 on into a buffer sized from plain, then
    // copies the XML text's bytes in memory.
    double fromBinaryBase = inflateBaseline(zip.substr(header + 3), plain.size()) + memoryWriteBaseline(xml);

    // The same peak accounting runs again, now for compressed input, reset so that earlier peaks
    // do not count.
    base = liveBytes;
    peakBytes = liveBytes;
    blocksBefore = QV_XMLObjectPool::BlockCount();
    {
        QV_XMLBasedObject* r = parse(zip);
        std::string out = XMLWriteToString(*r, 0);
        blocks = QV_XMLObjectPool::BlockCount();
        delete r;
    }
    poolBytes = (blocks - blocksBefore) * QV_XMLObjectPool::BlockBytes;
    double zipPeakPerByte = static_cast<double>(peakBytes - base + poolBytes) / zip.size();

    std::printf("%s: %.1f MB text, %.1f MB plain binary, %.2f MB compressed\n", label, text.size() / 1e6,
                plain.size() / 1e6, zip.size() / 1e6);
    std::printf("  text -> compressed: %.3f s, baseline %.3f s, ratio %.2f\n", toBinary, toBinaryBase,
                toBinary / toBinaryBase);
    std::printf("  compressed -> text: %.3f s, baseline %.3f s, ratio %.2f\n", fromBinary, fromBinaryBase,
                fromBinary / fromBinaryBase);
    std::printf("  peak heap per input byte: text input %.2f, compressed input %.2f\n", peakPerByte,
                zipPeakPerByte);
}

std::string readFile(const char* path)
{
    // A file that cannot be opened gives an empty string, which main skips.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

int main(int argc, char** argv)
{
    QVS::initialize();
    // The generated document is measured first on every run. Files named on the command line
    // follow; when none are named, one system file path is tried.
    measure("generated", generated(12u << 20));
    std::vector<const char*> files(argv + 1, argv + argc);
    if (files.empty())
        files.push_back("/usr/share/mime/packages/freedesktop.org.xml");
    for (const char* path : files) {
        std::string text = readFile(path);
        if (!text.empty())
            measure(path, text);
    }
    return 0;
}

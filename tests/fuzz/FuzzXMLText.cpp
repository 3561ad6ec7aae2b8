// XML text -> tree -> XML text and both binary forms, each read back.
#include <cstring>

#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::initializeOnce();
    // Binary inputs have their own target; here the text reader is the subject.
    static const char magic[] = "VESKQUORIN";
    if (size >= sizeof magic - 1 && std::memcmp(data, magic, sizeof magic - 1) == 0)
        return -1;
    std::unique_ptr<QV_XMLBasedObject> tree = fuzz::parse(data, size);
    if (tree)
        fuzz::checkRoundTrips(*tree);
    // Large documents are parsed on a worker thread while this thread builds
    // the tree: taken here for every size, that road must build the same tree
    // or refuse alike. (Names met in the first parse keep their order, so
    // the written bytes compare directly.)
    std::unique_ptr<QV_XMLBasedObject> ahead = fuzz::parse(data, size, 0);
    if (!tree != !ahead)
        fuzz::fail(tree ? "refused when parsed on a worker thread" : "accepted only when parsed on a worker thread");
    if (tree) {
        const fuzz::Written once = fuzz::writeAll(*tree);
        const fuzz::Written twice = fuzz::writeAll(*ahead);
        if (once.ok != twice.ok || once.text != twice.text || once.plain != twice.plain ||
            once.compressed != twice.compressed)
            fuzz::fail("parsing on a worker thread builds another tree", once.text + "\n--\n" + twice.text);
    }
    return 0;
}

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
    return 0;
}

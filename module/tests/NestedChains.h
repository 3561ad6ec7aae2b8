#pragma once

// Stored messages nested through each of the ways a message can hold
// another, for the tests of deep nesting.
#include <string>

#include "module/tests/StoredBytes.h"

namespace stored {

// Chains of `depth` levels around a leaf message: through message parameters,
// through plural message parameters and through sub-messages; each with the
// text it renders to.
struct Chain {
    const char* what;
    std::string (*wrap)(const std::string& inner);
    std::u16string (*rendered)(int depth);
};

inline const Chain chains[] = {
    {"parameters", [](const std::string& inner) { return message(0, u"%^p^%", messageParam("p", inner), 1); },
     [](int) { return std::u16string(u"leaf"); }},
    {"plural parameters",
     [](const std::string& inner) {
         return pluralMessage(0, u"(%^p^%)|many", signedParam("n", 1) + messageParam("p", inner), 2);
     },
     [](int depth) { return std::u16string(depth, u'(') + u"leaf" + std::u16string(depth, u')'); }},
    {"sub-messages", [](const std::string& inner) { return message(0, u"s", std::string(), 0, inner, 1); },
     [](int depth) { return std::u16string(depth, u's') + u"leaf"; }},
};

inline std::string chainOf(const Chain& chain, int depth) {
    std::string bytes = message(0, u"leaf", std::string(), 0);  // a level, where a plain text would be a string
    for (int i = 0; i < depth; ++i) bytes = chain.wrap(bytes);
    return bytes;
}

}  // namespace stored

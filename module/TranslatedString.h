#pragma once

#include <cstdint>
#include <string>

class Translator;

// A stored translated string: a text id (0 = none) and its default text.
class TranslatedString {
public:
    TranslatedString() = default;
    TranslatedString(int32_t id, std::u16string text) : id(id), text(std::move(text)) {}

    // A signed id then a Unicode text, each a typed value; no tag byte comes
    // first and bytes after the text are ignored.
    static TranslatedString fromBuffer(const std::string& bytes);

    // The translator's text for the id when both exist, else the default.
    std::u16string& translate(std::u16string& out, Translator* translator) const;

    int32_t id = 0;
    std::u16string text;
};

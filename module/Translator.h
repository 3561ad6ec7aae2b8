#pragma once

#include <cstdint>
#include <string>

namespace QVS {
class Locale;
}

// Supplies translations, a locale and a measurement system while a stored
// message is rendered. The module's own functions pass none.
class Translator {
public:
    virtual ~Translator();
    // 0 metric, 1 imperial.
    virtual int32_t measurementSystem() = 0;
    virtual QVS::Locale* locale() = 0;
    // The text for the id in the user's language.
    virtual void translate(int32_t id, const std::u16string& defaultText, std::u16string& out) = 0;
};

// The translator's locale and measurement system, or without one (or a
// locale) the default locale's.
QVS::Locale& localeOf(Translator* translator);
int32_t measurementSystemOf(Translator* translator);

// Told of every parameter a message has rendered.
class SubstitutionObserver {
public:
    virtual ~SubstitutionObserver();
    virtual void parameterSubstituted(const std::string& name, const std::u16string& text,
                                      Translator* translator) = 0;
};

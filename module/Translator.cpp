/*
 * Defines the virtual destructors of both interfaces and the two lookups that render code uses
 * whether or not a translator is passed.
 */
#include "module/Translator.h"

#include "util/Locale.h"

Translator::~Translator() = default;

SubstitutionObserver::~SubstitutionObserver() = default;

QVS::Locale& localeOf(Translator* translator) {
    if (translator != nullptr) {
        if (QVS::Locale* locale = translator->locale()) return *locale;
    }
    return QVS::Locale::getDefault();
}

int32_t measurementSystemOf(Translator* translator) {
    if (translator != nullptr) return translator->measurementSystem();
    // A default locale that uses US measurement counts as imperial (1) and any other as metric
    // (0). A translator's own value is returned unchanged.
    return QVS::Locale::getDefault().usesUSMeasurement() ? 1 : 0;
}

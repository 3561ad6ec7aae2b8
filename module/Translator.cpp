#include "module/Translator.h"

Translator::~Translator() = default;

SubstitutionObserver::~SubstitutionObserver() = default;

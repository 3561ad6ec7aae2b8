#pragma once

#include "xml/inc/QV_XMLQName.h"

// The process-wide copy of a qualified name: one per distinct name, never
// freed (namespace entries and atoms live as long), so that an element keeps
// its class id in one word. Lookups take no lock; safe from any thread.
const QV_XMLQName& QV_XMLInternQName(const QV_XMLQName& name);

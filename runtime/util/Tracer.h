#pragma once

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

namespace QVS {

// A diagnostic channel supplied by a host. The runtime only looks tracers up;
// this module registers none, so every lookup normally yields null.
class Tracer {
public:
    virtual ~Tracer();
    // level: the single bit that was tested against `flags`.
    virtual void log(int32_t level, const std::string& text, int32_t line, const char* file) = 0;

    uint32_t flags = 0;  // level mask; a call site tests one bit before doing any work
};

// Levels used across the module.
constexpr int32_t TRACE_CHECK = 0x02;       // a name or value failed a check
constexpr int32_t TRACE_STRUCTURE = 0x08;   // version, tag, end-of-data, class or parser errors
constexpr int32_t TRACE_UNKNOWN = 0x40;     // unregistered element met while reading

// The tracer registered under `name`, or null.
Tracer* getTracer(const char* name);

// The "system" tracer when one is registered and its mask has `level` set,
// else null. Each call is one lookup of "system".
Tracer* systemTracerFor(int32_t level);

// Host side: registers an owned tracer under `name`, kept until process end.
// Register before tracing starts: lookups take no lock. False when the table
// is full or the name is taken.
bool registerTracer(const std::string& name, std::unique_ptr<Tracer> tracer);

}  // namespace QVS

// The one way to trace: offers the text composed by `streamExpr` (anything a
// narrow ostream accepts, e.g. "bad value " << v) to the "system" tracer at
// `level`, with the call site's source text and line as hosts know them: a
// unit name such as "QV_XMLBasedObjectParser", never a path of the machine
// that built the module. The text is only composed when the tracer exists and
// admits the level; tracing never changes an outcome.
#define QVS_TRACE_SYSTEM(level, source, line, streamExpr)                         \
    do {                                                                           \
        if (::QVS::Tracer* qvsTracer_ = ::QVS::systemTracerFor(level)) {           \
            std::ostringstream qvsTraceText_;                                      \
            qvsTraceText_ << streamExpr;                                           \
            qvsTracer_->log((level), qvsTraceText_.str(), (line), (source));       \
        }                                                                          \
    } while (0)

/*
 * Builds log events from their arguments and fills in shared context. Each constructor calls
 * fillCommon, which copies the dispatcher's four environment strings and, when flag 0x04 is set,
 * the thread listing of the top-most group. The plain constructor adds the calling thread's
 * description under flag 0x02. The exception constructor takes its thread text from the
 * exception's detail, appends the exception's message to the text, and sets fromException so that
 * getTitle adds the exception name.
 */
#include "util/LogEvent.h"

#include "threads/RCHandle.h"
#include "threads/Thread.h"
#include "threads/ThreadGroup.h"
#include "util/Exceptions.h"
#include "util/LogEventDispatcher.h"
#include "util/StringUtils.h"

namespace QVS {

namespace {

// The listing of the top-most group above the calling thread.
std::u16string topGroupListing() {
    Thread* thread = Thread::current();
    // Code running outside any Thread gets fixed text instead of a listing.
    if (thread == nullptr) return u"No thread information available.\n";
    RCHandle<ThreadGroup> group = thread->getThreadGroup();
    if (!group) return u"No thread information available.\n";
    // Climbs parent links until a group has no parent, so group ends as the root.
    for (RCHandle<ThreadGroup> parent = group->getParent(); parent; parent = parent->getParent()) group = parent;
    return toWide(group->listThreads(true));
}

void fillCommon(LogEvent& event, const char* sourcePath) {
    // A null path leaves sourceFile empty.
    event.sourceFile = sourcePath != nullptr ? toWide(sourcePath) : std::u16string();
    const std::array<std::u16string, 4> environment = LogEventDispatcher::instance()->environmentCopy();
    for (int i = 0; i < 4; ++i) event.environment[i] = environment[i];
    if (event.flags & 0x04) event.groupText = topGroupListing();
}

}  // namespace

LogEvent::LogEvent(int16_t kind, int16_t level, int32_t code, const std::u16string& category,
                   const std::u16string& text, int32_t flags, const char* sourcePath, int32_t line)
    : kind(kind), level(level), flags(flags), code(code), category(category), text(text), line(line) {
    fillCommon(*this, sourcePath);
    // Only this constructor honours flag 0x02.
    if (flags & 0x02) {
        if (Thread* thread = Thread::current()) threadText = toWide(thread->describe());
    }
}

LogEvent::LogEvent(int16_t kind, int16_t level, int32_t code, const Throwable& exception,
                   const std::u16string& category, const std::u16string& text, int32_t flags, const char* sourcePath,
                   int32_t line)
    : kind(kind),
      level(level),
      flags(flags),
      code(code),
      category(category),
      exceptionName(exception.getName()),
      text(text + u"\n" + exception.getLocalizedMessage()),
      line(line),
      threadText(exception.getDetail()),
      fromException(1) {
    fillCommon(*this, sourcePath);
}

// For example, category "IO" with exceptionName "X" gives "IO:X".
std::u16string LogEvent::getTitle() const { return fromException ? category + u":" + exceptionName : category; }

}  // namespace QVS

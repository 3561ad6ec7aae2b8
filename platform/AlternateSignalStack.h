#pragma once

namespace QVPlatform {

// Gives the calling thread an alternate signal stack when it has none, so
// that a fault handler still runs after the thread has used up its own stack.
// Returns the stack it made, which only the same thread may release, or null
// when the thread already had one (a host's own stack is left in place) or
// none could be made.
void* provideAlternateSignalStack();

// Takes the stack made by provideAlternateSignalStack off the calling thread
// and frees it. Call it on the thread that got it, outside signal handlers;
// null does nothing.
void releaseAlternateSignalStack(void* stack);

}  // namespace QVPlatform

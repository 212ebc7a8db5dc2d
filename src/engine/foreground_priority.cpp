// The page loop's scheduling priority during playback.
#include "engine/foreground_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace kadenzo {

namespace {

constexpr int kPlayingNice = -10;

// Per thread: Linux applies PRIO_PROCESS with a thread id to that thread.
id_t this_thread_id() { return static_cast<id_t>(syscall(SYS_gettid)); }

thread_local bool raised = false;
thread_local int saved_nice = 0;

}  // namespace

bool raise_foreground_priority() {
    if (raised) return true;
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, this_thread_id());
    if (errno != 0 || nice <= kPlayingNice) return false;
    // Refused without the right to lower a nice value: playback goes on
    // at normal priority.
    if (setpriority(PRIO_PROCESS, this_thread_id(), kPlayingNice) != 0) return false;
    saved_nice = nice;
    raised = true;
    return true;
}

void restore_foreground_priority() {
    if (!raised) return;
    setpriority(PRIO_PROCESS, this_thread_id(), saved_nice);
    raised = false;
}

}  // namespace kadenzo

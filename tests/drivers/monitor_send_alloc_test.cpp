// A send through the monitor driver allocates nothing: it runs on the
// threads that decide when a note sounds, where a trip into the allocator
// can wait on a lock another thread holds. Counted by replacing the global
// operator new for this one test program.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <thread>

#include "driver_test_util.h"
#include "drivers/monitor_backend.h"

namespace {

thread_local bool counting = false;
thread_local int allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace kadenzo::drivers {
namespace {

using namespace std::chrono_literals;

// With the input thread writing the log (the usual case: the named pipe is
// there), sends of every size only format and copy.
TEST(MonitorSendAllocations, SendsAllocateNothingAndEveryLineReachesTheLog) {
    TempDir dir;
    FakeClock clock;
    MonitorBackend monitor(BackendOptions{dir.path(), clock.clock(), {}});
    ASSERT_EQ(::mkfifo((dir.path() / "kadenzo-midi.in").c_str(), 0600), 0);
    ASSERT_EQ(monitor.open(nullptr), 1);

    constexpr int kSends = 3000;
    counting = true;
    for (int i = 0; i < kSends / 3; ++i) {
        clock.set(clock.now() + 1000 * i);
        monitor.send_3(0x99, 36, 100, 1, clock.now());
        monitor.send_2(0xC9, 5, 0x8000, clock.now());
        monitor.send_byte(0xF8, 0xFFFF, clock.now() - 1'000'000'000);
        if (i % 100 == 0) std::this_thread::sleep_for(1ms);  // the flusher takes its batches meanwhile
    }
    counting = false;
    EXPECT_EQ(allocations, 0);

    ASSERT_EQ(monitor.close(), 1);
    int lines = 0;
    for (const std::string& line : read_lines(dir.path() / "kadenzo-midi.log"))
        if (!line.empty() && line[0] != '#') ++lines;
    EXPECT_EQ(lines, kSends);
    EXPECT_EQ(monitor.last_error(), "");
}

}  // namespace
}  // namespace kadenzo::drivers

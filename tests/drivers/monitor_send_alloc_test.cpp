// A send through the monitor driver allocates nothing: it runs on the
// threads that decide when a note sounds, where a trip into the allocator
// can wait on a lock another thread holds. Counted by replacing the global
// operator new for this one test program.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <thread>

#include "../counting_new.h"
#include "driver_test_util.h"
#include "drivers/monitor/monitor_backend.h"

namespace kadenzo::drivers {
namespace {

using namespace std::chrono_literals;

// With the input thread writing the log (the usual case: the named pipe is
// there), sends of every size only format and copy.
TEST(MonitorSendAllocations, SendsAllocateNothingAndEveryLineReachesTheLog) {
    TempDir dir;
    FakeClock clock;
    MonitorBackend monitor(BackendOptions{dir.path(), clock.clock(), {}, {}});
    ASSERT_EQ(::mkfifo((dir.path() / "kadenzo-midi.in").c_str(), 0600), 0);
    ASSERT_EQ(monitor.open(nullptr), 1);

    constexpr int kSends = 3000;
    test::counting_allocations = true;
    for (int i = 0; i < kSends / 3; ++i) {
        clock.set(clock.now() + 1000 * i);
        monitor.send_3(0x99, 36, 100, 1, clock.now());
        monitor.send_2(0xC9, 5, 0x8000, clock.now());
        monitor.send_byte(0xF8, 0xFFFF, clock.now() - 1'000'000'000);
        if (i % 100 == 0) std::this_thread::sleep_for(1ms);  // the flusher takes its batches meanwhile
    }
    test::counting_allocations = false;
    EXPECT_EQ(test::allocations, 0);

    ASSERT_EQ(monitor.close(), 1);
    int lines = 0;
    for (const std::string& line : read_lines(dir.path() / "kadenzo-midi.log"))
        if (!line.empty() && line[0] != '#') ++lines;
    EXPECT_EQ(lines, kSends);
    EXPECT_EQ(monitor.last_error(), "");
}

}  // namespace
}  // namespace kadenzo::drivers

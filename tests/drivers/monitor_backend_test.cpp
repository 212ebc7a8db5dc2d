// The monitor driver round trip: sends with known times come back from the
// log, bytes written into the pipe reach the program's input callback.
#include "drivers/monitor/monitor_backend.h"
#include "drivers/builtin/builtin_backends.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <thread>

#include "driver_test_util.h"

namespace kadenzo::drivers {
namespace {

using namespace std::chrono_literals;

class MonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        monitor_ = std::make_unique<MonitorBackend>(BackendOptions{dir_.path(), clock_.clock(), {}, {}});
    }
    std::vector<std::string> events() const {
        std::vector<std::string> lines;
        for (auto& line : read_lines(dir_.path() / "kadenzo-midi.log")) {
            if (!line.empty() && line[0] != '#') lines.push_back(line);
        }
        return lines;
    }
    // Writes into the named pipe as another program would.
    void write_pipe(const std::vector<uint8_t>& bytes) {
        int fd = ::open((dir_.path() / "kadenzo-midi.in").c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }

    TempDir dir_;
    FakeClock clock_;
    std::unique_ptr<MonitorBackend> monitor_;
};

// Collects input the way the program's callback does: up to 128 bytes per read.
struct InputSink {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<uint8_t> bytes;
    int largest_read = 0;

    InputCallback callback(DriverBackend& backend) {
        return [this, &backend] {
            uint8_t buffer[128];
            int n = backend.read(buffer, 128, 0x01);
            std::lock_guard lock(mutex);
            largest_read = std::max(largest_read, n);
            bytes.insert(bytes.end(), buffer, buffer + n);
            arrived.notify_all();
        };
    }
    bool wait_for(std::size_t count) {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, 10s, [&] { return bytes.size() >= count; });
    }
};

TEST_F(MonitorTest, SendsAreLoggedWithIdealTimePortsAndBytes) {
    int64_t t0 = clock_.now();
    ASSERT_EQ(monitor_->open(nullptr), 1);
    clock_.set(t0 + 5'000'000);  // the sends are late; the log keeps their ideal times
    EXPECT_EQ(monitor_->send_3(0x99, 36, 100, 0x01, t0 + 1'500'400), 1);
    EXPECT_EQ(monitor_->send_2(0xC0, 5, 0x8003, t0 + 2'000'000), 1);
    EXPECT_EQ(monitor_->send_byte(0xF8, 0xFFFF, t0 + 20'833'333), 1);
    EXPECT_EQ(monitor_->close(), 1);
    EXPECT_EQ(monitor_->send_byte(0xFC, 1, t0), 0);  // closed

    // Beside each ideal time, the time the send was handed to the driver.
    EXPECT_EQ(events(), (std::vector<std::string>{"1500 ideal 0001 99 24 64 handed 5000",
                                                  "2000 ideal 8003 c0 05 handed 5000",
                                                  "20833 ideal ffff f8 handed 5000"}));

    // A second session starts a fresh log, timed from its own opening; the
    // first one is kept beside it, only the one before.
    clock_.set(t0 + 60'000'000'000);
    for (int session = 2; session <= 3; ++session) {
        ASSERT_EQ(monitor_->open(nullptr), 1);
        monitor_->send_byte(0xFA, 0x0001, clock_.now() + 250 * session);
        monitor_->close();
    }
    EXPECT_EQ(events(), (std::vector<std::string>{"0 ideal 0001 fa handed 0"}));
    const auto previous = read_lines(dir_.path() / "kadenzo-midi.log.1");
    EXPECT_EQ(std::count(previous.begin(), previous.end(), "0 ideal 0001 fa handed 0"), 1) << previous.size();
    EXPECT_EQ(previous.back(), "# closed");
}

TEST_F(MonitorTest, LinesReachTheFileSoonAfterTheSendsWhileOpen) {
    const int64_t t0 = clock_.now();
    ASSERT_EQ(monitor_->open(nullptr), 1);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(monitor_->send_3(0x90, 60 + i, 100, 0x01, t0 + i * 1000), 1);
    // Flushed in a batch a moment later, without waiting for the close.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (events().size() < 3 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(events(), (std::vector<std::string>{"0 ideal 0001 90 3c 64 handed 0", "1 ideal 0001 90 3d 64 handed 0",
                                                  "2 ideal 0001 90 3e 64 handed 0"}));
    monitor_->close();
}

TEST_F(MonitorTest, SendsFromTwoThreadsEachGetAWholeLine) {
    ASSERT_EQ(monitor_->open(nullptr), 1);
    int64_t t0 = clock_.now();
    auto sender = [&](uint8_t status) {
        for (int i = 0; i < 500; ++i) monitor_->send_3(status, i & 0x7F, 64, 1, t0 + i * 1000);
    };
    std::thread clock_thread([&] {
        for (int i = 0; i < 500; ++i) monitor_->send_byte(0xF8, 0xFFFF, t0 + i * 1000);
    });
    sender(0x90);
    clock_thread.join();
    monitor_->close();

    auto lines = events();
    ASSERT_EQ(lines.size(), 1000u);
    int notes = 0, clocks = 0;
    for (const auto& line : lines) {
        if (line.find(" ideal ffff f8 handed ") != std::string::npos) ++clocks;
        else if (line.find(" ideal 0001 90 ") != std::string::npos && line.find(" 40 handed ") != std::string::npos) ++notes;
        else ADD_FAILURE() << "mangled line: " << line;
    }
    EXPECT_EQ(notes, 500);
    EXPECT_EQ(clocks, 500);
}

TEST_F(MonitorTest, PipeInputReachesTheCallbackInOrder) {
    ASSERT_EQ(monitor_->open(nullptr), 1);
    struct stat st {};
    ASSERT_EQ(::stat((dir_.path() / "kadenzo-midi.in").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    InputSink sink;
    ASSERT_EQ(monitor_->input_on(sink.callback(*monitor_), 0xFF, 0x01), 1);
    std::vector<uint8_t> bytes(200);
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    write_pipe(bytes);
    ASSERT_TRUE(sink.wait_for(200));
    EXPECT_EQ(sink.bytes, bytes);
    EXPECT_LE(sink.largest_read, 128);

    // A writer that comes and goes does not end the input.
    monitor_->set_thru(1, 0x0003);
    write_pipe({0x90, 60, 64});
    ASSERT_TRUE(sink.wait_for(203));
    EXPECT_EQ(monitor_->input_off(0xFF, 0x01), 1);
    monitor_->close();
    ASSERT_EQ(events().size(), 1u);
    EXPECT_TRUE(events()[0].ends_with(" thru 0003 90 3c 40")) << events()[0];
}

TEST_F(MonitorTest, NoPipeNoInputButStillOpens) {
    std::ofstream(dir_.path() / "kadenzo-midi.in") << "not a pipe";
    EXPECT_EQ(monitor_->open(nullptr), 1);
    EXPECT_EQ(monitor_->send_3(0x90, 60, 64, 1, clock_.now()), 1);
    EXPECT_EQ(monitor_->close(), 1);
    EXPECT_EQ(events().size(), 1u);
}

// A named pipe as the log, for watching it live: without a reader the open
// fails at once with the reason; a reader that goes away during play costs
// log lines only (the test process does not ignore SIGPIPE).
TEST_F(MonitorTest, ALogPipeNeverBlocksAndItsReaderMayGoAway) {
    const std::filesystem::path log = dir_.path() / "kadenzo-midi.log";
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(monitor_->open(nullptr), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_NE(monitor_->last_error().find(log.string() + ": it is a named pipe that no program reads"),
              std::string::npos)
        << monitor_->last_error();

    const int reader = ::open(log.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(monitor_->open(nullptr), 1);
    EXPECT_EQ(monitor_->send_3(0x99, 36, 100, 1, clock_.now()), 1);
    ::close(reader);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(monitor_->send_3(0x99, 36, 100, 1, clock_.now()), 1);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(monitor_->close(), 1);
    EXPECT_NE(monitor_->last_error().find("log lines were lost"), std::string::npos) << monitor_->last_error();
    struct stat st {};
    ASSERT_EQ(::lstat(log.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));  // never renamed away or replaced
}

TEST(MonitorBackend, UnwritableDirectoryFailsOpen) {
    auto monitor = builtin_backends().make("monitor", {"/nonexistent/kadenzo", {}, {}, {}});
    EXPECT_EQ(monitor->open(nullptr), 0);
    EXPECT_NE(monitor->last_error().find("kadenzo-midi.log"), std::string::npos);
}

}  // namespace
}  // namespace kadenzo::drivers

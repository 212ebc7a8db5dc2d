// The monitor driver end to end through the manager: the build's monitor.drv
// installed as kadenzo.sed in a fresh run directory, brought up by
// load_interface, notes sent with their due times, the log read back, and
// input written into the named pipe arriving in rt.raw_data.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "model/context.h"
#include "manager_test_util.h"
#include "engine/input_callback.h"
#include "engine/interface_setup.h"

namespace kadenzo {
namespace {

namespace fs = std::filesystem;

// With remarks true this returns the lines beginning with "#", and otherwise all the others, in
// file order. A file that cannot be opened gives none.
std::vector<std::string> log_lines(const fs::path& path, bool remarks) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("#") == remarks) lines.push_back(line);
    }
    return lines;
}

class MonitorDriver : public ::testing::Test {
protected:
    // The build's driver tool writes the driver files into the fresh directory. monitor.drv is
    // copied to kadenzo.sed, the name load_interface opens. The clock is set to T0 before loading,
    // so the log's times count from T0.
    void SetUp() override {
        const std::string command =
            std::string(MKDRIVERS_PATH) + " '" + dir_.path().string() + "' > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        fs::copy_file(dir_.path() / "monitor.drv", dir_.path() / "kadenzo.sed",
                      fs::copy_options::overwrite_existing);
        rig_.now_ns = T0;
        load_interface(ctx_, manager_);
    }
    static constexpr int64_t T0 = 5'000'000'000;

    TempDir dir_;
    RecordingRig rig_;
    Context ctx_;
    // Declared after dir_ and rig_ because its options read both. It is therefore built after them
    // and destroyed before them.
    DriverManager manager_{rig_.options(dir_.path())};
};

TEST_F(MonitorDriver, NotesSentThroughTheManagerAreLoggedAtTheirDueTimes) {
    ASSERT_EQ(ctx_.drv.driver_ready, 1) << manager_.last_error(6);
    const InterfaceDriver* record = active_record(ctx_);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(fixed_text(record->name), "kadenzo");
    EXPECT_EQ(record->output_port_count, 16);
    const uint16_t id = active_driver_id(ctx_);
    EXPECT_EQ(id, 6);

    {
        // Sends inside this scope carry T0 + 250 µs as their due time, and the scope ends at the
        // closing brace.
        ScopedSendTime division(manager_, T0 + 250'000);
        manager_.drv_send_3(id, 0x99, 36, 100, 0x01);
        manager_.drv_send_3(id, 0x99, 42, 71, 0x03);
    }
    {
        ScopedSendTime division(manager_, T0 + 500'000);
        manager_.drv_send_3(id, 0x99, 36, 0, 0x01);
    }
    // The clock byte takes its time as an argument and its ports from clock_ports, which the log
    // shows as ffff.
    manager_.drv_send_byte(id, 0xF8, ctx_.mctrl.clock_ports, T0 + 750'000);
    // Until here the clock stood at T0, so every earlier send is logged as handed at 0. This last
    // one, with no due time given, shows the clock's 1000 µs in both fields.
    rig_.now_ns = T0 + 1'000'000;
    manager_.drv_send_2(id, 0xC9, 3, 0x01);
    // Releasing closes the driver, which makes "# closed" the last remark.
    release_interface(ctx_, manager_);

    const fs::path log = dir_.path() / "kadenzo-midi.log";
    // The first field is the due time in microseconds after T0, and the data bytes are in hex. For
    // example, 250'000 ns gives 250, key 36 gives 24, and velocity 100 gives 64.
    EXPECT_EQ(log_lines(log, false), (std::vector<std::string>{
                                         "250 ideal 0001 99 24 64 handed 0",
                                         "250 ideal 0003 99 2a 47 handed 0",
                                         "500 ideal 0001 99 24 00 handed 0",
                                         "750 ideal ffff f8 handed 0",
                                         "1000 ideal 0001 c9 03 handed 1000",
                                     }));
    const auto remarks = log_lines(log, true);
    ASSERT_FALSE(remarks.empty());
    EXPECT_NE(std::find(remarks.begin(), remarks.end(), "# special 2: 1"), remarks.end());
    EXPECT_EQ(remarks.back(), "# closed");
}

TEST_F(MonitorDriver, InputWrittenIntoThePipeReachesTheRing) {
    ASSERT_EQ(ctx_.drv.driver_ready, 1) << manager_.last_error(6);
    const fs::path pipe = dir_.path() / "kadenzo-midi.in";
    // Opening a FIFO for writing with O_NONBLOCK fails while no reader has it open. A valid
    // descriptor therefore shows that the driver already holds the pipe for input.
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    // The real-time byte 0xF8 sits inside the note message. The expected result shows it does not
    // reach the ring, while the three note bytes do.
    const uint8_t bytes[] = {0x99, 0xF8, 38, 90};
    ASSERT_EQ(::write(fd, bytes, sizeof bytes), static_cast<ssize_t>(sizeof bytes));
    ::close(fd);

    // The input thread takes its time; wait for it, but not for ever.
    for (int i = 0; i < 2000 && raw_data_waiting(ctx_.rt) < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::vector<uint8_t> got;
    for (uint8_t b; raw_data_pop(ctx_.rt, b);) got.push_back(b);
    EXPECT_EQ(got, (std::vector<uint8_t>{0x99, 38, 90}));
}

}  // namespace
}  // namespace kadenzo

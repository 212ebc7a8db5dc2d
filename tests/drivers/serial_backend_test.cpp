// The serial MIDI driver with a pseudo-terminal pair standing in for the
// port (KADENZO_SERIAL_DEVICE names the terminal side; the test holds the
// other): bytes leave raw, in order and paced, messages from two threads never
// mix, input reaches the program and thru echoes whole messages.
#include "drivers/serial/serial_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <thread>

#include "drivers/serial/serial_port.h"
#include "drivers/builtin/builtin_backends.h"
#include "port_test_util.h"

namespace kadenzo::drivers {
namespace {

using namespace std::chrono_literals;

class SerialBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(::grantpt(master_), 0);
        ASSERT_EQ(::unlockpt(master_), 0);
        env_.emplace(SerialBackend::DEVICE_VARIABLE, ::ptsname(master_));
        ASSERT_EQ(serial_.open(nullptr), 1) << serial_.last_error();
    }
    void TearDown() override {
        serial_.close();
        if (master_ >= 0) ::close(master_);
    }

    // What the port has sent: `count` bytes, each with the time it was read.
    std::vector<std::pair<uint8_t, int64_t>> receive(std::size_t count) {
        std::vector<std::pair<uint8_t, int64_t>> got;
        auto give_up = steady_now_ns() + 5'000'000'000;
        while (got.size() < count && steady_now_ns() < give_up) {
            pollfd in{master_, POLLIN, 0};
            if (::poll(&in, 1, 50) <= 0) continue;
            uint8_t buffer[256];
            ssize_t n = ::read(master_, buffer, sizeof buffer);
            int64_t now = steady_now_ns();
            for (ssize_t i = 0; i < n; ++i) got.emplace_back(buffer[i], now);
        }
        return got;
    }
    std::vector<uint8_t> receive_bytes(std::size_t count) {
        std::vector<uint8_t> bytes;
        for (auto [b, t] : receive(count)) bytes.push_back(b);
        return bytes;
    }
    // Nothing more is waiting on the port.
    bool quiet() {
        pollfd in{master_, POLLIN, 0};
        return ::poll(&in, 1, 30) == 0;
    }
    void write_port(const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    int master_ = -1;
    std::optional<ScopedEnv> env_;
    SerialBackend serial_{BackendOptions{}};
};

TEST_F(SerialBackendTest, BytesLeaveRawAndInOrder) {
    // Carriage return, line feed, XON/XOFF, interrupt and delete are MIDI data here.
    EXPECT_EQ(serial_.send_3(0x90, 0x0D, 0x0A, 0x01, 0), 1);
    EXPECT_EQ(serial_.send_3(0x80, 0x11, 0x13, 0x01, 0), 1);
    EXPECT_EQ(serial_.send_2(0xC3, 0x03, 0x01, 0), 1);
    EXPECT_EQ(serial_.send_2(0xD0, 0x7F, 0x01, 0), 1);
    EXPECT_EQ(serial_.send_byte(0xFA, 0x01, 0), 1);
    EXPECT_EQ(serial_.send_3(0x91, 1, 2, 0x02, 0), 1);  // port 2: the interface has none
    EXPECT_EQ(serial_.send_byte(0xFC, 0xFFFF, 0), 1);
    EXPECT_EQ(receive_bytes(12), (std::vector<uint8_t>{0x90, 0x0D, 0x0A, 0x80, 0x11, 0x13, 0xC3,
                                                       0x03, 0xD0, 0x7F, 0xFA, 0xFC}));
    EXPECT_TRUE(quiet());
}

TEST_F(SerialBackendTest, MessagesFromTwoThreadsNeverMix) {
    std::thread clock_thread([&] {
        for (int i = 0; i < 60; ++i) {
            while (serial_.send_byte(0xF8, 0xFFFF, 0) != 1) std::this_thread::sleep_for(1ms);
        }
    });
    std::vector<uint8_t> notes;
    for (int i = 0; i < 120; ++i) {
        auto key = static_cast<uint8_t>(i);
        while (serial_.send_3(0x99, key, 100, 0x01, 0) != 1) std::this_thread::sleep_for(1ms);
        notes.insert(notes.end(), {0x99, key, 100});
    }
    clock_thread.join();

    std::vector<uint8_t> got = receive_bytes(420);
    // A clock byte may sit anywhere, even inside a message; without them the
    // notes are whole and in order.
    std::vector<uint8_t> without_clock;
    for (uint8_t b : got) {
        if (b != 0xF8) without_clock.push_back(b);
    }
    EXPECT_EQ(got.size() - without_clock.size(), 60u);
    EXPECT_EQ(without_clock, notes);
}

TEST_F(SerialBackendTest, OutputIsPacedAtTheWireRatePlusTheProcessorDelay) {
    for (uint8_t delay : {uint8_t{0}, uint8_t{50}}) {
        ASSERT_EQ(serial_.set_special(2, &delay), 1);
        int64_t sent_at = steady_now_ns();
        for (uint8_t k = 0; k < 4; ++k) ASSERT_EQ(serial_.send_3(0x90, k, 64, 0x01, 0), 1);
        auto got = receive(12);
        ASSERT_EQ(got.size(), 12u);
        // The twelfth byte cannot leave before eleven bytes' time on the wire
        // and eleven pauses have passed.
        int64_t slot = SerialBackend::BYTE_NS + delay * SerialBackend::DELAY_UNIT_NS;
        EXPECT_GE(got.back().second - sent_at, 11 * slot) << "delay " << int(delay);
    }
}

TEST_F(SerialBackendTest, CloseLetsWaitingBytesOutThenRefusesSends) {
    std::vector<uint8_t> sent;
    for (uint8_t k = 0; k < 30; ++k) {
        ASSERT_EQ(serial_.send_3(0x80, k, 0, 0x01, 0), 1);  // a notes-off sweep
        sent.insert(sent.end(), {0x80, k, 0});
    }
    std::thread reader([&] { EXPECT_EQ(receive_bytes(sent.size()), sent); });
    EXPECT_EQ(serial_.close(), 1);
    reader.join();
    EXPECT_EQ(serial_.send_3(0x90, 1, 1, 0x01, 0), 0);
}

TEST_F(SerialBackendTest, InputReachesTheProgramAndThruEchoesWholeMessages) {
    ProgramInput program;
    ASSERT_EQ(serial_.input_on(program.callback(serial_), 4, 0x01), 1);
    std::vector<uint8_t> every_value(256);
    std::iota(every_value.begin(), every_value.end(), uint8_t{0});
    write_port(every_value);
    ASSERT_TRUE(program.wait_for(256));
    EXPECT_EQ(program.bytes(), every_value);
    EXPECT_TRUE(quiet());  // thru is off: nothing echoed

    program.clear();
    ASSERT_EQ(serial_.set_thru(1, 0x0001), 1);
    std::vector<uint8_t> played = {0x90, 60, 100, 0xC1, 5, 0xF0, 1, 2, 0xF7, 0x80, 60, 0};
    write_port(played);
    ASSERT_TRUE(program.wait_for(played.size()));
    EXPECT_EQ(program.bytes(), played);
    EXPECT_EQ(receive_bytes(8), (std::vector<uint8_t>{0x90, 60, 100, 0xC1, 5, 0x80, 60, 0}));

    // Input off: the program gets nothing; thru still echoes.
    ASSERT_EQ(serial_.input_off(4, 0x01), 1);
    program.clear();
    write_port({0x91, 1, 1});
    EXPECT_EQ(receive_bytes(3), (std::vector<uint8_t>{0x91, 1, 1}));
    EXPECT_TRUE(program.bytes().empty());
}

TEST(SerialBackend, OpenFailsCleanlyWithoutItsDevice) {
    struct Case {
        const char* what;
        const char* device;  // KADENZO_SERIAL_DEVICE, or none
        int base_port;
        const char* error_part;
    } cases[] = {
        {"missing device", "/nonexistent/ttyUSB7", 0x3F8, "can't open /nonexistent/ttyUSB7"},
        {"not a terminal", "/dev/null", 0x3F8, "/dev/null is not a serial device"},
        {"no COM port at that address", nullptr, 0x220, "no COM port at base port 220"},
    };
    for (const Case& c : cases) {
        ScopedEnv env(SerialBackend::DEVICE_VARIABLE, c.device);
        auto serial = builtin_backends().make("serial");
        serial->set_hardware(4, c.base_port);
        EXPECT_EQ(serial->open(nullptr), 0) << c.what;
        EXPECT_NE(serial->last_error().find(c.error_part), std::string::npos)
            << c.what << ": " << serial->last_error();
        EXPECT_EQ(serial->send_3(0x90, 60, 100, 1, 0), 0) << c.what;
        EXPECT_EQ(serial->close(), 1) << c.what;
    }
}

TEST(SerialBackend, ComPortsAreFoundByTheirBaseAddress) {
    const std::pair<int, std::optional<int>> table[] = {
        {0x3F8, 1}, {0x2F8, 2}, {0x3E8, 3}, {0x2E8, 4}, {0x220, std::nullopt}, {0xFFFF, std::nullopt}};
    for (auto [base, com] : table) EXPECT_EQ(com_port_at(base), com) << std::hex << base;
    EXPECT_EQ(com_device(1), "/dev/ttyS0");
    EXPECT_EQ(com_device(4), "/dev/ttyS3");
}

}  // namespace
}  // namespace kadenzo::drivers

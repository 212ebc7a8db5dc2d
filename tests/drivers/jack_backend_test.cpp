// The JACK driver against a JACK server of the test's own (dummy back end,
// 48 kHz, 256-frame periods): messages land on the frame of their due time
// plus one period, late ones at the start of the next cycle; input reaches the
// program in order from the selected ports only; thru echoes it in the same
// cycle. A run during which the server reports an xrun is repeated, since
// the dummy server's frame clock jumps then.
#include "drivers/jack/jack_backend.h"
#include "drivers/builtin/builtin_backends.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "jack_probe.h"
#include "jack_test_server.h"
#include "port_test_util.h"

namespace kadenzo::drivers {
namespace {

using namespace std::chrono_literals;

constexpr int RATE = 48000;
constexpr int PERIOD = 256;
constexpr int64_t FRAME_NS = 1'000'000'000 / RATE;
constexpr int ATTEMPTS = 5;

// The sending threads ask for real-time scheduling, as the program's clock
// thread does, and carry on without it when refused.
class RealtimeThread {
public:
    RealtimeThread() {
        ::pthread_getschedparam(::pthread_self(), &policy_, &param_);
        sched_param fifo{};
        fifo.sched_priority = 5;  // below the JACK server's threads
        ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &fifo);
    }
    ~RealtimeThread() { ::pthread_setschedparam(::pthread_self(), policy_, &param_); }
    RealtimeThread(const RealtimeThread&) = delete;
    RealtimeThread& operator=(const RealtimeThread&) = delete;

private:
    int policy_ = SCHED_OTHER;
    sched_param param_{};
};

void sleep_until_ns(int64_t ns) {
    int64_t wait = ns - steady_now_ns();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
}

class JackBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_unique<JackTestServer>(RATE, PERIOD);
        if (!server_->installed()) GTEST_SKIP() << server_->why();
        ASSERT_TRUE(server_->ready()) << server_->why();
        env_.emplace("JACK_DEFAULT_SERVER", server_->name().c_str());
        backend_ = std::make_unique<JackBackend>(BackendOptions{});
        ASSERT_EQ(backend_->open(nullptr), 1) << backend_->last_error();
    }
    void TearDown() override {
        player_.reset();
        recorder_.reset();
        if (backend_) backend_->close();
        backend_.reset();
        server_.reset();
        env_.reset();
    }
    std::string kadenzo(const std::string& port) const { return backend_->client_name() + ":" + port; }
    // A client playing into Kadenzo's inputs and one recording its outputs:
    // two, so that the graph has no loop and both run in the same cycle.
    void make_probes(int recorder_inputs, int player_outputs) {
        recorder_ = std::make_unique<JackProbe>("recorder", recorder_inputs, 0);
        player_ = std::make_unique<JackProbe>("player", 0, player_outputs);
        ASSERT_TRUE(recorder_->ok() && player_->ok());
    }
    int xruns() const { return recorder_->disturbances(); }

    std::unique_ptr<JackTestServer> server_;
    std::optional<ScopedEnv> env_;
    std::unique_ptr<JackBackend> backend_;
    std::unique_ptr<JackProbe> recorder_;
    std::unique_ptr<JackProbe> player_;
};

struct Sent {
    std::vector<uint8_t> bytes;
    uint16_t port_mask;
    int64_t target_ns;  // JACK time at which it must sound
};

struct SendRun {
    std::vector<Sent> sent;
    // A send made shortly before its due time, or after it, may miss its
    // cycle by the test's own doing (a busy machine woke its thread late; the
    // dummy server's filtered cycle times then also lag its real wake-ups by
    // up to about a millisecond): such a run proves nothing.
    std::atomic<bool> sender_late{false};
};

// Notes from the foreground, half of them well ahead of their time and half
// shortly before it, and clock bytes from a second thread, as playback sends them.
void send_run(JackBackend& backend, JackProbe& clock_reader, SendRun& run) {
    const int64_t latency = backend.latency_ns();
    const int64_t start = steady_now_ns() + 20'000'000;
    auto target = [&](int64_t due) { return clock_reader.jack_time_ns(due + latency); };
    auto check_time = [&](int64_t due) {
        if (steady_now_ns() > due - 1'500'000) run.sender_late = true;
    };
    std::vector<Sent> clocks;
    RealtimeThread foreground;
    std::thread clock_thread([&] {
        RealtimeThread clock;
        for (int k = 0; k < 16; ++k) {
            int64_t due = start + k * 9'876'543;
            sleep_until_ns(due - 2'500'000);
            clocks.push_back({{0xF8}, 0x0001, target(due)});
            EXPECT_EQ(backend.send_byte(0xF8, 0x0001, due), 1);
            check_time(due);
        }
    });
    const uint16_t masks[] = {0x0001, 0x0002, 0x0003};
    auto send_note = [&](int i) {
        int64_t due = start + i * 6'700'011;
        auto note = static_cast<uint8_t>(30 + i);
        run.sent.push_back({{0x99, note, 100}, masks[i % 3], target(due)});
        EXPECT_EQ(backend.send_3(0x99, note, 100, static_cast<uint8_t>(masks[i % 3]), due), 1);
        check_time(due);
    };
    for (int i = 0; i < 24; i += 2) send_note(i);
    for (int i = 1; i < 24; i += 2) {
        sleep_until_ns(start + i * 6'700'011 - 3'000'000);
        send_note(i);
    }
    clock_thread.join();
    run.sent.insert(run.sent.end(), clocks.begin(), clocks.end());
}

std::size_t copies(const std::vector<Sent>& sent) {
    std::size_t n = 0;
    for (const Sent& s : sent) n += static_cast<std::size_t>(__builtin_popcount(s.port_mask));
    return n;
}

// Each copy of each message on its port, within one frame of its time; the
// clock bytes, all alike, are matched in order.
void expect_on_time(const std::vector<Sent>& sent, const std::vector<ProbeEvent>& got) {
    ASSERT_EQ(got.size(), copies(sent));
    std::vector<bool> used(got.size(), false);
    for (const Sent& s : sent) {
        for (int port = 0; port < 2; ++port) {
            if (!(s.port_mask & (1 << port))) continue;
            std::size_t i = 0;
            while (i < got.size() && (used[i] || got[i].port != port || got[i].data() != s.bytes)) ++i;
            ASSERT_LT(i, got.size()) << "message " << int(s.bytes[1]) << " missing on port " << port;
            used[i] = true;
            EXPECT_LE(std::abs(got[i].time_ns - s.target_ns), FRAME_NS)
                << "message " << int(s.bytes[s.bytes.size() > 1]) << " on port " << port << " at offset "
                << got[i].offset << ": " << (got[i].time_ns - s.target_ns) << " ns from its time";
        }
    }
}

TEST_F(JackBackendTest, MessagesSoundAtTheirTimePlusOnePeriod) {
    EXPECT_EQ(backend_->client_name(), "Kadenzo");
    EXPECT_EQ(backend_->latency_ns(), int64_t{PERIOD} * 1'000'000'000 / RATE);
    make_probes(2, 0);
    ASSERT_TRUE(recorder_->connect(kadenzo("out_1"), recorder_->port("in_1")));
    ASSERT_TRUE(recorder_->connect(kadenzo("out_2"), recorder_->port("in_2")));

    for (int attempt = 1; attempt <= ATTEMPTS; ++attempt) {
        recorder_->forget();
        int xruns_before = xruns();
        SendRun run;
        send_run(*backend_, *recorder_, run);
        bool complete = recorder_->wait_received(copies(run.sent), 3s);
        std::this_thread::sleep_for(30ms);  // nothing more comes
        if (xruns() != xruns_before || run.sender_late) continue;
        ASSERT_TRUE(complete) << recorder_->received().size() << " of " << copies(run.sent);
        expect_on_time(run.sent, recorder_->received());

        // A message already late goes at offset 0 of the first cycle processed
        // after the send (which may have begun a little before it).
        recorder_->forget();
        int64_t sent_at = recorder_->jack_time_ns(steady_now_ns());
        ASSERT_EQ(backend_->send_3(0x89, 99, 0, 0x01, steady_now_ns() - 40'000'000), 1);
        ASSERT_TRUE(recorder_->wait_received(1, 1s));
        if (xruns() != xruns_before) continue;
        const ProbeEvent& late = recorder_->received()[0];
        EXPECT_EQ(late.data(), (std::vector<uint8_t>{0x89, 99, 0}));
        EXPECT_EQ(late.offset, 0u);
        EXPECT_GE(late.time_ns, sent_at - int64_t{PERIOD} * FRAME_NS);
        EXPECT_LE(late.time_ns, sent_at + 2 * int64_t{PERIOD} * FRAME_NS);
        return;
    }
    GTEST_SKIP() << "every run had an xrun or a late sender";
}

TEST_F(JackBackendTest, InputReachesTheProgramInOrderAndThruEchoesInTheSameCycle) {
    make_probes(1, 2);
    ASSERT_TRUE(player_->connect(player_->port("out_1"), kadenzo("in_1")));
    ASSERT_TRUE(player_->connect(player_->port("out_2"), kadenzo("in_2")));
    ASSERT_TRUE(recorder_->connect(kadenzo("out_2"), recorder_->port("in_1")));
    ProgramInput program;
    ASSERT_EQ(backend_->input_on(program.callback(*backend_), 0xFF, 0x01), 1);
    ASSERT_EQ(backend_->set_thru(1, 0x0002), 1);

    std::vector<uint8_t> sysex = {0xF0, 0x7D};
    for (uint8_t b = 0; b < 38; ++b) sysex.push_back(b);
    sysex.push_back(0xF7);
    for (int attempt = 1; attempt <= ATTEMPTS; ++attempt) {
        program.clear();
        recorder_->forget();
        player_->forget();
        int xruns_before = xruns();
        player_->play(0, {0x90, 60, 100}, 0);
        player_->play(0, {0xB0, 7, 90}, 10);
        player_->play(1, {0x92, 1, 1}, 50);  // port 2 is not selected
        player_->play(0, sysex, 100);
        player_->play(0, {0xF8}, 100);
        player_->play(0, {0x80, 60, 0}, 255);
        for (int k = 0; k < 70; ++k) {
            player_->play(0, {static_cast<uint8_t>(0x90 | (k % 16)), static_cast<uint8_t>(k), 1}, 37u * k % 256);
            if (k % 10 == 9) std::this_thread::sleep_for(3ms);
        }
        // Everything the first port played, in the order it sounded.
        std::vector<uint8_t> expected;
        std::vector<ProbeEvent> echoes_expected;
        std::this_thread::sleep_for(30ms);
        for (const ProbeEvent& e : player_->played()) {
            if (e.port != 0) continue;
            expected.insert(expected.end(), e.bytes.begin(), e.bytes.begin() + e.length);
            echoes_expected.push_back(e);
        }
        ASSERT_EQ(echoes_expected.size(), 75u);
        bool complete = program.wait_for(expected.size(), 3s);
        recorder_->wait_received(echoes_expected.size(), 3s);
        std::this_thread::sleep_for(30ms);
        if (xruns() != xruns_before) continue;
        ASSERT_TRUE(complete);
        EXPECT_EQ(program.bytes(), expected);
        const auto& echoes = recorder_->received();
        ASSERT_EQ(echoes.size(), echoes_expected.size());
        for (std::size_t i = 0; i < echoes.size(); ++i) {
            EXPECT_EQ(echoes[i].data(), echoes_expected[i].data()) << i;
            EXPECT_EQ(echoes[i].frame, echoes_expected[i].frame) << i;
        }

        // Another input port selected: only its input comes through.
        ASSERT_EQ(backend_->input_off(0xFF, 0x01), 1);
        program.clear();
        ASSERT_EQ(backend_->input_on(program.callback(*backend_), 0xFF, 0x02), 1);
        player_->play(0, {0x94, 3, 3});
        player_->play(1, {0x93, 2, 2});
        ASSERT_TRUE(program.wait_for(3, 3s));
        std::this_thread::sleep_for(30ms);
        EXPECT_EQ(program.bytes(), (std::vector<uint8_t>{0x93, 2, 2}));
        return;
    }
    GTEST_SKIP() << "the server had an xrun in every run";
}

TEST_F(JackBackendTest, CloseReleasesThePortsAndAVanishedServerRefusesSends) {
    make_probes(1, 0);
    jack_client_t* observer = jack_client_open("observer", JackNoStartServer, nullptr);
    ASSERT_NE(observer, nullptr);
    for (const char* port : {"Kadenzo:out_1", "Kadenzo:out_8", "Kadenzo:in_1", "Kadenzo:in_8"}) {
        EXPECT_NE(jack_port_by_name(observer, port), nullptr) << port;
    }
    EXPECT_EQ(backend_->close(), 1);
    EXPECT_EQ(jack_port_by_name(observer, "Kadenzo:out_1"), nullptr);
    EXPECT_EQ(backend_->send_3(0x90, 60, 100, 1, steady_now_ns()), 0);
    jack_client_close(observer);

    ASSERT_EQ(backend_->open(nullptr), 1);
    EXPECT_EQ(backend_->send_3(0x90, 60, 100, 1, steady_now_ns()), 1);
    // Clients still open when the server has gone are freed by the next
    // jack_client_open of this process: the probes go first.
    recorder_.reset();
    player_.reset();
    server_->stop();
    bool refused = false;
    for (int i = 0; i < 250 && !refused; ++i) {
        refused = backend_->send_3(0x90, 60, 100, 1, steady_now_ns()) == 0;
        if (!refused) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(refused);
    EXPECT_NE(backend_->last_error().find("JACK server"), std::string::npos) << backend_->last_error();
    EXPECT_EQ(backend_->close(), 1);
    EXPECT_EQ(backend_->open(nullptr), 0);
    EXPECT_EQ(backend_->last_error(), "no JACK server is running");
}

TEST(JackBackend, OpenFailsWithoutAServerAndStartsNone) {
    std::string name = "kadenzo-none-" + std::to_string(::getpid());
    ScopedEnv env("JACK_DEFAULT_SERVER", name.c_str());
    auto backend = builtin_backends().make("jack");
    EXPECT_EQ(backend->open(nullptr), 0);
    EXPECT_EQ(backend->last_error(), "no JACK server is running");
    EXPECT_EQ(backend->send_3(0x90, 60, 100, 1, steady_now_ns()), 0);
    EXPECT_EQ(backend->close(), 1);
    // Had the open started a server, a client would now find it.
    jack_client_t* probe = jack_client_open("probe", JackNoStartServer, nullptr);
    EXPECT_EQ(probe, nullptr);
    if (probe) jack_client_close(probe);
}

}  // namespace
}  // namespace kadenzo::drivers

// The pieces under every back end: the registry of back ends by name and the
// back ends of this build, message assembly from single bytes, and the input
// queue between the input thread and DRV_READ.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "doubles/recording_backend.h"
#include "drivers/builtin/builtin_backends.h"
#include "drivers/core/backend_registry.h"
#include "drivers/core/driver_backend.h"
#include "drivers/core/input_queue.h"
#include "drivers/core/midi_message.h"
#include "driver_test_util.h"

namespace kadenzo::drivers {
namespace {

TEST(BackendFactory, NamesWithoutABackEndNeverOpen) {
    TempDir dir;
    // (The jack, alsa and serial back ends fail to open only without their
    // devices: their own tests cover that.)
    for (const char* name : {"", "nonesuch", "Monitor", "monitor ", "JACK", "serial2"}) {
        auto backend = builtin_backends().make(name, {dir.path(), {}, {}, {}});
        ASSERT_TRUE(backend) << name;
        EXPECT_EQ(backend->open(nullptr), 0) << name;
        EXPECT_FALSE(backend->last_error().empty()) << name;
        EXPECT_EQ(backend->send_3(0x90, 60, 100, 1, 0), 0) << name;
        EXPECT_EQ(backend->close(), 1) << name;
    }
}

// A registry makes what was added under a name (the last entry of a name
// counts); a name added as absent, or never added, loads a back end that
// does not open and says why. Only the back ends it makes are named.
TEST(BackendRegistry, MakesWhatWasAddedAndSaysWhyForTheRest) {
    BackendRegistry registry;
    const BackendRegistry::Maker recording = [](const BackendOptions& o) {
        return std::make_unique<RecordingBackend>(o);
    };
    registry.add("twin", recording);
    registry.add_absent("jack", "this build has no JACK back end");
    registry.add_absent("late", "not yet");
    registry.add("late", recording);
    const struct {
        const char* name;
        bool made;
        const char* reason;
    } cases[] = {
        {"twin", true, ""},
        {"late", true, ""},
        {"jack", false, "this build has no JACK back end"},
        {"nonesuch", false, "unknown driver back end \"nonesuch\""},
        {"Twin", false, "unknown driver back end \"Twin\""},
    };
    for (const auto& c : cases) {
        auto backend = registry.make(c.name);
        ASSERT_TRUE(backend) << c.name;
        EXPECT_EQ(registry.has(c.name), c.made) << c.name;
        EXPECT_EQ(dynamic_cast<RecordingBackend*>(backend.get()) != nullptr, c.made) << c.name;
        EXPECT_EQ(backend->open(nullptr), c.made ? 1 : 0) << c.name;
        EXPECT_EQ(backend->last_error(), c.reason) << c.name;
    }
    EXPECT_EQ(registry.names(), (std::vector<std::string>{"twin", "late"}));
}

// The back ends this build was configured with are made by their names; the
// others keep their names and say that the build lacks them.
TEST(BuiltinBackends, AreThoseThisBuildWasConfiguredWith) {
    TempDir dir;
    const struct {
        const char* name;
        bool built;
        const char* reason;
    } cases[] = {
        {"synth", KADENZO_WITH_FLUIDSYNTH, "this build has no synthesizer back end"},
        {"wavfile", KADENZO_WITH_FLUIDSYNTH, "this build has no synthesizer back end"},
        {"monitor", true, ""},
        {"jack", KADENZO_WITH_JACK, "this build has no JACK back end"},
        {"alsa", KADENZO_WITH_ALSA, "this build has no ALSA back end"},
        {"serial", true, ""},
    };
    const BackendRegistry registry = builtin_backends();
    std::vector<std::string> built;
    for (const auto& c : cases) {
        EXPECT_EQ(registry.has(c.name), c.built) << c.name;
        if (c.built) {
            built.push_back(c.name);
            continue;
        }
        auto backend = registry.make(c.name, {dir.path(), {}, {}});
        EXPECT_EQ(backend->open(nullptr), 0) << c.name;
        EXPECT_EQ(backend->last_error(), c.reason) << c.name;
    }
    EXPECT_EQ(registry.names(), built);
}

struct AssemblyCase {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<std::vector<uint8_t>> messages;
};

TEST(MidiAssembler, BytesBecomeMessages) {
    const AssemblyCase cases[] = {
        {"note on", {0x99, 36, 100}, {{0x99, 36, 100}}},
        {"running status", {0x90, 60, 100, 62, 0}, {{0x90, 60, 100}, {0x90, 62, 0}}},
        {"program change, running", {0xC1, 5, 6}, {{0xC1, 5}, {0xC1, 6}}},
        {"clock inside a note", {0x90, 0xF8, 60, 0xF8, 100}, {{0xF8}, {0xF8}, {0x90, 60, 100}}},
        {"start and stop", {0xFA, 0xFC}, {{0xFA}, {0xFC}}},
        {"stray data", {60, 100}, {}},
        {"exclusive skipped", {0xF0, 1, 2, 3, 0xF7, 0x80, 60, 0}, {{0x80, 60, 0}}},
        {"song position ends running status", {0x90, 60, 1, 0xF2, 1, 2, 60, 1},
         {{0x90, 60, 1}, {0xF2, 1, 2}}},
        {"new status drops a half message", {0x90, 60, 0xB0, 7, 100}, {{0xB0, 7, 100}}},
    };
    for (const AssemblyCase& c : cases) {
        MidiAssembler assembler;
        std::vector<std::vector<uint8_t>> got;
        for (uint8_t b : c.bytes) {
            if (auto m = assembler.feed(b)) got.emplace_back(m->bytes.begin(), m->bytes.begin() + m->length);
        }
        EXPECT_EQ(got, c.messages) << c.what;
    }
}

TEST(InputQueue, BurstReachesTheCallbackInOrderThroughSmallReads) {
    InputQueue queue;
    std::vector<uint8_t> received;
    std::vector<int> reads;
    queue.set_callback([&] {
        uint8_t buffer[128];
        int n = queue.read(buffer, 128);
        reads.push_back(n);
        received.insert(received.end(), buffer, buffer + n);
    });
    std::vector<uint8_t> burst(200);
    std::iota(burst.begin(), burst.end(), uint8_t{0});
    queue.deliver(burst.data(), burst.size());

    EXPECT_EQ(received, burst);
    EXPECT_EQ(reads, (std::vector<int>{128, 72}));  // called again while bytes remained
}

TEST(InputQueue, NothingKeptOrCalledWhileInputIsOff) {
    InputQueue queue(8);
    const uint8_t bytes[4] = {1, 2, 3, 4};
    queue.deliver(bytes, 4);
    EXPECT_EQ(queue.waiting(), 0u);

    int calls = 0;
    queue.set_callback([&] { ++calls; });  // takes nothing
    queue.deliver(bytes, 4);
    queue.deliver(bytes, 4);
    queue.deliver(bytes, 4);  // beyond the capacity of 8
    EXPECT_EQ(calls, 3);      // once per delivery, not for ever
    EXPECT_EQ(queue.waiting(), 8u);
    EXPECT_EQ(queue.dropped(), 4u);

    queue.clear_callback();
    EXPECT_EQ(queue.waiting(), 0u);
    queue.deliver(bytes, 4);
    EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace kadenzo::drivers

// The ALSA sequencer driver: without the sequencer device it fails to open
// cleanly and stays harmless; the conversion between MIDI bytes and sequencer
// events keeps every message whole, with its status byte.
#include "drivers/alsa/alsa_backend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "drivers/alsa/alsa_codec.h"
#include "drivers/builtin/builtin_backends.h"

namespace kadenzo::drivers {
namespace {

TEST(AlsaBackend, WithoutTheSequencerDeviceOpenFailsCleanly) {
    if (std::filesystem::exists("/dev/snd/seq")) {
        GTEST_SKIP() << "this machine has an ALSA sequencer";
    }
    auto alsa = builtin_backends().make("alsa");
    for (int round = 0; round < 2; ++round) {  // a failed open leaves nothing behind
        EXPECT_EQ(alsa->open(nullptr), 0);
        EXPECT_NE(alsa->last_error().find("no ALSA sequencer"), std::string::npos) << alsa->last_error();
        EXPECT_EQ(alsa->send_3(0x90, 60, 100, 1, 0), 0);
        EXPECT_EQ(alsa->send_byte(0xF8, 0xFFFF, 0), 0);
        uint8_t buffer[128];
        EXPECT_EQ(alsa->read(buffer, 128, 1), 0);
        EXPECT_EQ(alsa->close(), 1);
    }
}

std::vector<uint8_t> round_trip(AlsaCodec& codec, const std::vector<uint8_t>& bytes) {
    snd_seq_event_t event;
    if (!codec.encode(bytes.data(), bytes.size(), event)) return {};
    uint8_t out[64];
    std::size_t n = codec.decode(event, out, sizeof out);
    return {out, out + n};
}

TEST(AlsaCodec, MessagesBecomeEventsAndComeBackWhole) {
    AlsaCodec codec;
    ASSERT_TRUE(codec.ok());
    const std::vector<std::vector<uint8_t>> messages = {
        {0x99, 36, 100}, {0x99, 38, 90},  // the second keeps its status byte
        {0x89, 36, 64},  {0xB2, 7, 100},  {0xC9, 25},     {0xE0, 0, 64},
        {0xF8},          {0xFA},          {0xFB},         {0xFC},
        {0xFE},          {0xF2, 1, 2},
    };
    for (const auto& m : messages) EXPECT_EQ(round_trip(codec, m), m) << int(m[0]);

    // Not one whole message: nothing is sent.
    const std::vector<std::vector<uint8_t>> broken = {{0x90, 60}, {60, 100}, {0xC0}};
    for (const auto& m : broken) EXPECT_TRUE(round_trip(codec, m).empty()) << int(m[0]);
    // A message cut short does not spoil the next one.
    EXPECT_EQ(round_trip(codec, {0x90, 60, 100}), (std::vector<uint8_t>{0x90, 60, 100}));
}

TEST(AlsaCodec, IncomingEventsBecomeBytes) {
    AlsaCodec codec;
    uint8_t out[64];

    uint8_t exclusive[] = {0xF0, 0x7D, 1, 2, 3, 0xF7};
    snd_seq_event_t sysex;
    snd_seq_ev_clear(&sysex);
    snd_seq_ev_set_sysex(&sysex, sizeof exclusive, exclusive);
    std::size_t n = codec.decode(sysex, out, sizeof out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + n), std::vector<uint8_t>(std::begin(exclusive), std::end(exclusive)));
    EXPECT_EQ(codec.decode(sysex, out, 3), 0u);  // too long for the buffer: dropped

    snd_seq_event_t announce;
    snd_seq_ev_clear(&announce);
    announce.type = SND_SEQ_EVENT_PORT_SUBSCRIBED;
    EXPECT_EQ(codec.decode(announce, out, sizeof out), 0u);
}

}  // namespace
}  // namespace kadenzo::drivers

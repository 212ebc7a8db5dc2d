// The synthesizer back ends. The WAV file driver is checked on its samples:
// notes sent with known times start at those times (to FluidSynth's 64-frame
// block). The sound-card driver must fail cleanly on a machine without audio.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string_view>
#include <iterator>
#include <optional>

#include "drivers/synth/synth_backend.h"
#include "drivers/synth/synth_renderer.h"
#include "drivers/wavfile/wav_writer.h"
#include "drivers/wavfile/wavfile_backend.h"
#include "drivers/builtin/builtin_backends.h"
#include "driver_test_util.h"

namespace kadenzo::drivers {
namespace {

const std::filesystem::path SOUNDFONT = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int kWavRate = WavfileBackend::SAMPLE_RATE;
constexpr int THRESHOLD = 64;  // 16-bit sample value taken as "sounding"

struct Wav {
    std::size_t file_size = 0;
    uint32_t riff_size = 0;
    uint32_t data_size = 0;
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> left;
};

uint32_t le32(const std::vector<uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

Wav read_wav(const std::filesystem::path& path) {
    auto b = read_file(path);
    Wav w;
    w.file_size = b.size();
    if (b.size() < WAV_HEADER_SIZE || std::string(b.begin(), b.begin() + 4) != "RIFF") return w;
    w.riff_size = le32(b, 4);
    w.format = b[20] | (b[21] << 8);
    w.channels = b[22] | (b[23] << 8);
    w.rate = static_cast<int>(le32(b, 24));
    w.bits = b[34] | (b[35] << 8);
    w.data_size = le32(b, 40);
    for (std::size_t i = WAV_HEADER_SIZE; i + 1 < b.size(); i += 4) {
        w.left.push_back(static_cast<int16_t>(b[i] | (b[i + 1] << 8)));
    }
    return w;
}

std::optional<int64_t> first_sounding(const std::vector<int16_t>& left, int64_t from) {
    for (auto i = static_cast<std::size_t>(from); i < left.size(); ++i) {
        if (std::abs(left[i]) > THRESHOLD) return static_cast<int64_t>(i);
    }
    return std::nullopt;
}

// The snare on the drum channel rendered from frame 0, as 16-bit left samples.
std::vector<int16_t> reference_snare(int frames) {
    SynthRenderer renderer(kWavRate);
    std::string error;
    EXPECT_TRUE(renderer.load_soundfont(SOUNDFONT, error)) << error;
    renderer.queue(0, *make_midi_message(0x99, 38, 120));
    std::vector<float> out(2 * static_cast<std::size_t>(frames));
    renderer.render(out.data(), frames);
    std::vector<int16_t> left;
    for (int i = 0; i < frames; ++i) left.push_back(static_cast<int16_t>(std::lrintf(out[2 * i] * 32767.0f)));
    return left;
}

class WavfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(SOUNDFONT)) GTEST_SKIP() << "no SoundFont installed";
        std::ofstream(dir_.path() / "kadenzo.ibk") << SOUNDFONT.string() << "\n";
        wav_ = std::make_unique<WavfileBackend>(BackendOptions{dir_.path(), clock_.clock(), {}, {}});
    }
    // Sends a note at `at_ns` after opening, as a sender a few ms late would.
    void note(int64_t at_ns, uint8_t status = 0x99, uint8_t key = 38) {
        clock_.set(t0_ + at_ns + 3'000'000);
        ASSERT_EQ(wav_->send_3(status, key, 120, 0x01, t0_ + at_ns), 1);
        clock_.set(t0_ + at_ns + 33'000'000);
        ASSERT_EQ(wav_->send_3(status, key, 0, 0x01, t0_ + at_ns + 30'000'000), 1);
    }
    Wav recording(const char* name = "kadenzo-001.wav") const { return read_wav(dir_.path() / name); }

    TempDir dir_;
    FakeClock clock_;
    int64_t t0_ = 0;
    std::unique_ptr<WavfileBackend> wav_;
};

TEST_F(WavfileTest, NotesStartAtTheirSendTimes) {
    int attack = static_cast<int>(*first_sounding(reference_snare(4096), 0));
    t0_ = clock_.now();
    ASSERT_EQ(wav_->open(nullptr), 1);
    wav_->playing(true, t0_);
    const int64_t times_ns[] = {100'012'300, 1'100'500'000, 2'103'300'000, 3'000'000'000};
    for (int64_t t : times_ns) {
        note(t);
        // Written beside the target, which appears only when playback stops.
        EXPECT_FALSE(std::filesystem::exists(dir_.path() / "kadenzo-001.wav"));
    }
    clock_.set(t0_ + 3'500'000'000);
    ASSERT_EQ(wav_->close(), 1);  // a close while playing finishes the recording too

    Wav w = recording();
    EXPECT_EQ(w.format, 1);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.rate, kWavRate);
    EXPECT_EQ(w.bits, 16);
    EXPECT_EQ(w.data_size + WAV_HEADER_SIZE, w.file_size);
    EXPECT_GE(w.left.size(), static_cast<std::size_t>(kWavRate * 5));  // last note + its tail

    int64_t searched_from = 0;
    for (int64_t t : times_ns) {
        int64_t expected = ns_to_frames(t, kWavRate) + attack;
        auto onset = first_sounding(w.left, searched_from);
        ASSERT_TRUE(onset) << "note at " << t << " ns is missing";
        EXPECT_GE(*onset - expected, 0) << "note at " << t << " ns";
        EXPECT_LT(*onset - expected, 64) << "note at " << t << " ns";
        // Next note: search after this one has died away.
        searched_from = *onset + kWavRate / 2;
        while (searched_from < static_cast<int64_t>(w.left.size()) &&
               std::abs(w.left[static_cast<std::size_t>(searched_from)]) > THRESHOLD) {
            ++searched_from;
        }
    }
}

TEST_F(WavfileTest, PercussionModePlaysDrumsOnEveryChannel) {
    // A frame on FluidSynth's 64-frame grid, so the note starts exactly there.
    const int64_t frame = 44800;
    const int64_t at_ns = frames_to_ns(frame, kWavRate);
    auto snare = reference_snare(2048);
    const uint8_t percussion = 1;
    ASSERT_EQ(wav_->set_special(2, &percussion), 1);
    t0_ = clock_.now();
    ASSERT_EQ(wav_->open(nullptr), 1);
    wav_->playing(true, t0_);
    note(at_ns, 0x90, 38);  // channel 1
    wav_->close();
    Wav w = recording();
    ASSERT_GE(w.left.size(), static_cast<std::size_t>(frame + 2048));
    // Compared up to the note off 30 ms in.
    int largest_difference = 0;
    for (int i = 0; i < 1200; ++i) {
        largest_difference = std::max(largest_difference,
                                      std::abs(w.left[static_cast<std::size_t>(frame + i)] - snare[static_cast<std::size_t>(i)]));
    }
    EXPECT_LE(largest_difference, 2);  // the snare, not a piano
}

// Nothing is recorded while stopped; each playback is one file, complete
// (with its ring-out) as soon as it stops, under the next free number, so a
// file of the user's is never written over.
TEST_F(WavfileTest, EachPlaybackIsOneFileAndIdleTimeIsNotRecorded) {
    int attack = static_cast<int>(*first_sounding(reference_snare(4096), 0));
    std::ofstream(dir_.path() / "kadenzo-002.wav") << "the user's";
    t0_ = clock_.now();
    ASSERT_EQ(wav_->open(nullptr), 1);
    clock_.set(t0_ + 100'000'000);
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "kadenzo-001.wav"));  // stopped: nothing recorded
    const struct {
        int64_t start_ns, note_ns, stop_ns;
        const char* file;
    } plays[] = {{600'000'000'000, 600'500'000'000, 601'000'000'000, "kadenzo-001.wav"},
                 {601'500'000'000, 601'600'000'000, 602'000'000'000, "kadenzo-003.wav"}};
    for (const auto& play : plays) {
        SCOPED_TRACE(play.file);
        clock_.set(t0_ + play.start_ns);
        wav_->playing(true, t0_ + play.start_ns);
        note(play.note_ns);
        clock_.set(t0_ + play.stop_ns);
        wav_->playing(false, t0_ + play.stop_ns);
        const Wav w = recording(play.file);
        ASSERT_EQ(w.data_size + WAV_HEADER_SIZE, w.file_size);
        const int64_t length = ns_to_frames(play.stop_ns - play.start_ns + WavfileBackend::TAIL_NS, kWavRate);
        EXPECT_NEAR(static_cast<double>(w.left.size()), static_cast<double>(length), 64.0);
        const auto onset = first_sounding(w.left, 0);
        ASSERT_TRUE(onset);
        EXPECT_NEAR(static_cast<double>(*onset), static_cast<double>(ns_to_frames(play.note_ns - play.start_ns, kWavRate) + attack), 64.0);
    }
    EXPECT_EQ(read_file(dir_.path() / "kadenzo-002.wav").size(), 10u);
    ASSERT_EQ(wav_->close(), 1);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) files += e.path().extension() == ".wav";
    EXPECT_EQ(files, 3);  // nothing more at the close
}

// A file the user makes under the take's name while it plays is kept; the
// take goes under the next free number when it stops.
TEST_F(WavfileTest, AFileMadeUnderTheTakesNameWhileItPlaysIsKept) {
    t0_ = clock_.now();
    ASSERT_EQ(wav_->open(nullptr), 1);
    clock_.set(t0_ + 1'000'000'000);
    wav_->playing(true, t0_ + 1'000'000'000);
    note(1'100'000'000);
    std::ofstream(dir_.path() / "kadenzo-001.wav") << "the user's";
    std::ofstream(dir_.path() / "kadenzo-002.wav") << "the user's too";
    clock_.set(t0_ + 1'500'000'000);
    wav_->playing(false, t0_ + 1'500'000'000);
    EXPECT_EQ(read_file(dir_.path() / "kadenzo-001.wav").size(), 10u);
    EXPECT_EQ(read_file(dir_.path() / "kadenzo-002.wav").size(), 14u);
    const Wav take = recording("kadenzo-003.wav");
    EXPECT_EQ(take.data_size + WAV_HEADER_SIZE, take.file_size);
    EXPECT_TRUE(first_sounding(take.left, 0));
    ASSERT_EQ(wav_->close(), 1);
    EXPECT_EQ(wav_->last_error(), "");
}

// Any name in use is taken, whatever it is: a link that leads nowhere (the
// take would be written where it points), a link to a folder, a named pipe,
// a folder. The take goes under the next free number and nothing is written
// where a link leads, also for a link made under the take's name while it
// plays.
TEST_F(WavfileTest, ALinkUnderATakesNameIsATakenNameEvenWhenItLeadsNowhere) {
    const std::filesystem::path elsewhere = dir_.path() / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    const std::filesystem::path first = dir_.path() / "kadenzo-001.wav";
    const struct {
        const char* what;
        std::function<void()> make;
    } names[] = {
        {"a link that leads nowhere", [&] { std::filesystem::create_symlink(elsewhere / "stolen.wav", first); }},
        {"a link to a folder", [&] { std::filesystem::create_directory_symlink(elsewhere, first); }},
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(first.c_str(), 0644), 0); }},
        {"a folder", [&] { std::filesystem::create_directory(first); }},
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name.what);
        name.make();
        int from = 1;
        EXPECT_EQ(WavfileBackend::take_path(dir_.path(), from), dir_.path() / "kadenzo-002.wav");
        EXPECT_EQ(from, 2);
        std::filesystem::remove(first);
    }

    t0_ = clock_.now();
    ASSERT_EQ(wav_->open(nullptr), 1);
    std::filesystem::create_symlink(elsewhere / "stolen.wav", first);
    clock_.set(t0_ + 1'000'000'000);
    wav_->playing(true, t0_ + 1'000'000'000);
    note(1'100'000'000);
    std::filesystem::create_symlink(elsewhere / "stolen-too.wav", dir_.path() / "kadenzo-002.wav");
    clock_.set(t0_ + 1'500'000'000);
    wav_->playing(false, t0_ + 1'500'000'000);
    ASSERT_EQ(wav_->close(), 1);
    EXPECT_EQ(wav_->last_error(), "");
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    for (const char* link : {"kadenzo-001.wav", "kadenzo-002.wav"})
        EXPECT_TRUE(std::filesystem::is_symlink(dir_.path() / link)) << link;
    const Wav take = recording("kadenzo-003.wav");
    EXPECT_EQ(take.data_size + WAV_HEADER_SIZE, take.file_size);
    EXPECT_TRUE(first_sounding(take.left, 0));
}

// A take goes into the recordings folder (the user's current directory in
// the program); only when that folder cannot take the file does it go into
// the settings folder, and the numbers count in the folder written to.
TEST_F(WavfileTest, TakesGoIntoTheRecordingsFolderElseIntoTheSettingsFolder) {
    const std::filesystem::path work = dir_.path() / "work";
    const struct {
        const char* what;
        std::function<void()> make;  // makes `work` what the case says
        bool lands_in_work;
    } cases[] = {
        {"a folder that may be written", [&] { std::filesystem::create_directory(work); }, true},
        {"a file in the folder's place", [&] { std::ofstream(work) << "not a folder"; }, false},
        {"a folder that is gone", [] {}, false},
        {"a read-only folder",
         [&] {
             std::filesystem::create_directory(work);
             std::filesystem::permissions(work, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string_view(c.what) == "a read-only folder" && ::geteuid() == 0) continue;  // root writes anywhere
        c.make();
        std::ofstream(dir_.path() / "kadenzo-001.wav") << "the user's";  // the settings folder's number 1 is taken
        WavfileBackend wav(BackendOptions{dir_.path(), clock_.clock(), work, {}});
        t0_ = clock_.now();
        ASSERT_EQ(wav.open(nullptr), 1);
        for (int take = 0; take < 2; ++take) {
            wav.playing(true, t0_ + take * 1'000'000'000);
            wav.playing(false, t0_ + take * 1'000'000'000 + 100'000'000);
        }
        ASSERT_EQ(wav.close(), 1);
        EXPECT_EQ(wav.last_error(), "");
        for (const char* name : {"kadenzo-001.wav", "kadenzo-002.wav"})
            EXPECT_EQ(std::filesystem::is_regular_file(work / name), c.lands_in_work) << name;
        EXPECT_EQ(read_file(dir_.path() / "kadenzo-001.wav").size(), 10u);  // never written over
        EXPECT_EQ(std::filesystem::exists(dir_.path() / "kadenzo-003.wav"), !c.lands_in_work);
        std::error_code ec;
        std::filesystem::permissions(work, std::filesystem::perms::owner_all, ec);
        for (const char* name : {"work", "kadenzo-002.wav", "kadenzo-003.wav"}) std::filesystem::remove_all(dir_.path() / name, ec);
    }
}

// A note auditioned while stopped (a long crash cymbal, let go just before
// the start) does not ring into the take: the recording is silent up to its
// first note, and that note sounds where it was sent.
TEST_F(WavfileTest, ANotePreviewedWhileStoppedDoesNotRingIntoTheTake) {
    const int attack = static_cast<int>(*first_sounding(reference_snare(4096), 0));
    t0_ = clock_.now();
    ASSERT_EQ(wav_->open(nullptr), 1);
    clock_.set(t0_ + 100'000'000);
    ASSERT_EQ(wav_->send_3(0x99, 49, 127, 0x01, t0_ + 100'000'000), 1);  // the preview, sent at once
    clock_.set(t0_ + 350'000'000);
    ASSERT_EQ(wav_->send_3(0x99, 49, 0, 0x01, t0_ + 350'000'000), 1);
    const int64_t start_ns = 400'000'000, first_note_ns = 900'000'000;
    clock_.set(t0_ + start_ns);
    wav_->playing(true, t0_ + start_ns);
    note(first_note_ns);
    clock_.set(t0_ + 1'500'000'000);
    wav_->playing(false, t0_ + 1'500'000'000);

    const Wav w = recording();
    const int64_t first_note_frame = ns_to_frames(first_note_ns - start_ns, kWavRate) + attack;
    ASSERT_GT(static_cast<int64_t>(w.left.size()), first_note_frame);
    int loudest = 0;
    for (int64_t i = 0; i < first_note_frame - 64; ++i) loudest = std::max(loudest, std::abs(int{w.left[static_cast<std::size_t>(i)]}));
    EXPECT_EQ(loudest, 0) << "the preview rings into the take";
    const auto onset = first_sounding(w.left, 0);
    ASSERT_TRUE(onset);
    EXPECT_NEAR(static_cast<double>(*onset), static_cast<double>(first_note_frame), 64.0);
}

// Every take says where it went, once; a play that no folder can take says
// at once that it is not recorded, and why. The bank is read beside the
// driver file even when the settings folder is unusable.
TEST_F(WavfileTest, EveryTakeSaysWhereItWentOrThatItIsLost) {
    t0_ = clock_.now();
    ASSERT_EQ(wav_->open(nullptr), 1);
    EXPECT_TRUE(wav_->take_notices().empty());
    for (int take = 0; take < 2; ++take) {
        wav_->playing(true, t0_ + take * 1'000'000'000);
        wav_->playing(false, t0_ + take * 1'000'000'000 + 100'000'000);
    }
    const std::vector<DriverNotice> saved = wav_->take_notices();
    ASSERT_EQ(saved.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(saved[i].lost);
        EXPECT_EQ(saved[i].text, "Saved kadenzo-00" + std::to_string(i + 1) + ".wav in " + dir_.path().string());
    }
    EXPECT_TRUE(wav_->take_notices().empty());  // each is told once

    const std::filesystem::path not_a_folder = dir_.path() / "not-a-folder";
    std::ofstream(not_a_folder) << "a file";
    WavfileBackend nowhere(BackendOptions{not_a_folder, clock_.clock(), not_a_folder, dir_.path()});
    ASSERT_EQ(nowhere.open(nullptr), 1) << nowhere.last_error();
    nowhere.playing(true, t0_);
    const std::vector<DriverNotice> lost = nowhere.take_notices();
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_TRUE(lost[0].lost);
    const std::string says = "Sorry...this play isn't being recorded: can't record into " + not_a_folder.string();
    EXPECT_EQ(lost[0].text.rfind(says, 0), 0u) << lost[0].text;
    nowhere.playing(false, t0_ + 100'000'000);
    EXPECT_TRUE(nowhere.take_notices().empty());  // nothing to save, nothing more to say
}

TEST(SynthRenderer, MelodicAndPercussionBanks) {
    if (!std::filesystem::exists(SOUNDFONT)) GTEST_SKIP() << "no SoundFont installed";
    SynthRenderer renderer(kWavRate);
    std::string error;
    ASSERT_TRUE(renderer.load_soundfont(SOUNDFONT, error)) << error;
    EXPECT_EQ(renderer.channel_bank(0), 0);
    EXPECT_EQ(renderer.channel_bank(9), 128);
    renderer.set_percussion(true);
    for (int ch = 0; ch < 16; ++ch) EXPECT_EQ(renderer.channel_bank(ch), 128) << ch;
    renderer.queue(0, *make_midi_message(0xC3, 25));  // a kit change stays on the drum bank
    float out[2 * 64];
    renderer.render(out, 64);
    EXPECT_EQ(renderer.channel_bank(3), 128);
    renderer.set_percussion(false);
    EXPECT_EQ(renderer.channel_bank(0), 0);
    EXPECT_EQ(renderer.channel_bank(9), 128);
}

// The writer shared by the WAV-file driver and the offline render: the
// target is replaced only by close(); a recording dropped before that leaves
// the old file as it was and no temporary file beside it.
TEST(WavWriter, TargetReplacedOnlyWhenClosed) {
    TempDir dir;
    const auto target = dir.path() / "take.wav";
    std::ofstream(target) << "old take";
    const std::vector<float> frames(2 * 480, 0.25f);
    auto entries = [&] {
        return std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator());
    };
    std::string error;
    {
        WavWriter dropped;
        ASSERT_TRUE(dropped.open(target, 48000, 2, error)) << error;
        ASSERT_TRUE(dropped.write(frames.data(), 480));
        EXPECT_EQ(read_file(target).size(), 8u);
    }
    EXPECT_EQ(read_file(target).size(), 8u);
    EXPECT_EQ(entries(), 1);

    WavWriter kept;
    ASSERT_TRUE(kept.open(target, 48000, 2, error)) << error;
    ASSERT_TRUE(kept.write(frames.data(), 480));
    ASSERT_TRUE(kept.close());
    const Wav w = read_wav(target);
    EXPECT_EQ(w.data_size, 480u * 4);
    EXPECT_EQ(w.left.front(), 8192);  // 0.25 of full scale
    EXPECT_EQ(entries(), 1);
    EXPECT_FALSE(kept.open(dir.path() / "no-such-dir" / "x.wav", 48000, 2, error));
    EXPECT_NE(error.find("can't write"), std::string::npos);
}

// The reason names the file and what is wrong with it.
TEST(SynthBackends, MissingBankFailsOpen) {
    TempDir dir;
    const std::string bank = (dir.path() / "kadenzo.ibk").string();
    const std::string damaged = (dir.path() / "damaged.sf2").string();
    {
        // A SoundFont's RIFF header and nothing of its contents.
        std::ofstream out(damaged, std::ios::binary);
        out.write("RIFF\x40\0\0\0sfbkLIST\x34\0\0\0INFO", 20);
        out << std::string(52, '\0');
    }
    struct Case {
        const char* what;
        std::optional<std::string> bank;
        std::vector<std::string> reason;
    };
    const Case cases[] = {
        {"no kadenzo.ibk", std::nullopt, {bank, "No such file or directory"}},
        {"empty kadenzo.ibk", "", {bank, "names no SoundFont"}},
        {"SoundFont missing", "/nonexistent/none.sf2", {"/nonexistent/none.sf2", "No such file or directory"}},
        {"not a SoundFont", bank, {bank, "is not a SoundFont file"}},
        {"damaged SoundFont", damaged, {damaged, "is damaged"}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(dir.path() / "kadenzo.ibk");
        if (c.bank) std::ofstream(dir.path() / "kadenzo.ibk") << *c.bank << "\n";
        WavfileBackend wav({dir.path(), {}, {}, {}});
        EXPECT_EQ(wav.open(nullptr), 0) << c.what;
        for (const std::string& part : c.reason)
            EXPECT_NE(wav.last_error().find(part), std::string::npos) << c.what << ": " << wav.last_error();
        EXPECT_EQ(wav.send_3(0x99, 38, 100, 1, 0), 0) << c.what;
        wav.playing(true, 0);
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "kadenzo-001.wav")) << c.what;
    }
}

// What kadenzo.ibk says is outside text: its escape sequences and binary
// bytes are shown escaped in the reason, never passed on to a terminal.
TEST(SynthBackends, TheBanksContentIsShownEscaped) {
    TempDir dir;
    std::ofstream(dir.path() / "kadenzo.ibk", std::ios::binary) << "/nonexistent/\x1b]2;owned\x07\x1b[31mred\xff.sf2\n";
    WavfileBackend wav({dir.path(), {}, {}});
    EXPECT_EQ(wav.open(nullptr), 0);
    const std::string error = wav.last_error();
    EXPECT_NE(error.find("/nonexistent/\\x1b]2;owned\\x07\\x1b[31mred\\xff.sf2"), std::string::npos) << error;
    for (const char c : error) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 && byte < 0x7f) << "byte " << int{byte} << " in " << error;
    }
}

// SDL reads its driver choice when audio starts; the test restores it after.
class AudioDriverEnv {
public:
    explicit AudioDriverEnv(const char* value) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
        if (value) setenv("SDL_AUDIODRIVER", value, 1);
        else unsetenv("SDL_AUDIODRIVER");
    }
    ~AudioDriverEnv() {
        if (old_) setenv("SDL_AUDIODRIVER", old_->c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }

private:
    std::optional<std::string> old_;
};

TEST(SynthBackend, NullAudioDriversAreNoDevice) {
    for (const char* driver : {"dummy", "disk"}) {
        AudioDriverEnv env(driver);
        auto synth = builtin_backends().make("synth", {});
        EXPECT_EQ(synth->open(nullptr), 0) << driver;
        EXPECT_NE(synth->last_error().find("no audio"), std::string::npos) << synth->last_error();
        EXPECT_EQ(synth->send_3(0x99, 38, 100, 1, 0), 0);
        EXPECT_EQ(synth->close(), 1);
    }
}

TEST(SynthBackend, OpensOrFailsCleanlyWithTheDefaultDriver) {
    if (!std::filesystem::exists(SOUNDFONT)) GTEST_SKIP() << "no SoundFont installed";
    TempDir dir;
    std::ofstream(dir.path() / "kadenzo.ibk") << SOUNDFONT.string() << "\n";
    AudioDriverEnv env(nullptr);
    SynthBackend synth({dir.path(), {}, {}, {}});
    auto start = std::chrono::steady_clock::now();
    int opened = synth.open(nullptr);
    auto took = std::chrono::steady_clock::now() - start;
    std::printf("synth DRV_OPEN: %d after %lld ms (%s)\n", opened,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()),
                synth.last_error().c_str());
    if (opened == 0) {
        EXPECT_FALSE(synth.last_error().empty());
        EXPECT_EQ(synth.send_3(0x99, 38, 100, 1, steady_now_ns()), 0);
    } else {
        EXPECT_GT(synth.latency_ns(), 0);
        EXPECT_EQ(synth.send_3(0x99, 38, 100, 1, steady_now_ns()), 1);
    }
    EXPECT_EQ(synth.close(), 1);
    EXPECT_EQ(synth.open(nullptr), opened);  // and again, after a close
    synth.close();
}

}  // namespace
}  // namespace kadenzo::drivers

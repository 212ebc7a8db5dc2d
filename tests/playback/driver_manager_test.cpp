// The driver manager on its own: scanning a directory, the results of
// drv_load, dispatch by id (id 0 only where it is allowed), the due time every
// send carries, the bounded repetition of refused sends, and the deadline of
// an open whose device does not answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "manager_test_util.h"

namespace kadenzo {
namespace {

namespace fs = std::filesystem;
using drivers::DRV_CLOSE;
using drivers::DRV_INPUT_OFF;
using drivers::DRV_INPUT_ON;
using drivers::DRV_LOAD_BANK;
using drivers::DRV_OPEN;
using drivers::DRV_READ;
using drivers::DRV_SEND_3;
using drivers::DRV_SET_HARDWARE;
using drivers::DRV_SET_SPECIAL;
using drivers::DRV_SET_THRU;

// Builds the record drv_load expects from the header actually in the file. When read_driver_file
// yields nothing, as for a missing or unreadable file, it falls back to a default-constructed
// header. It then overrides driver_id, so a test can ask for an id the file does not carry,
// including 0. The record's name comes from the file name.
InterfaceDriver record_for(const fs::path& path, uint16_t id) {
    auto file = read_driver_file(path);
    DriverHeader h = file ? file->header : DriverHeader{};
    h.driver_id = id;
    return make_interface_driver(h, path.filename().string());
}

// Each test gets a fresh temporary directory and a RecordingRig that logs every call its back ends
// receive. dir_ and rig_ are declared before manager_, so both exist when manager_ is built from
// them.
class Manager : public ::testing::Test {
protected:
    fs::path file(const std::string& name) const { return dir_.path() / name; }
    // Loads the driver file `name` (written first) and opens it.
    uint16_t load_open(const std::string& name, const TestDriver& d) {
        put_driver(file(name), d);
        // A fixed 256-byte block is used here rather than the record's memory_size. The drivers
        // these tests write need less than that.
        std::vector<uint8_t> block(256);
        EXPECT_EQ(manager_.drv_load(record_for(file(name), d.id), {}, block), DRV_LOADED) << name;
        // drv_open answers 1 when the driver opened and 0 otherwise. EXPECT rather than ASSERT
        // lets a failure be reported with the file name while the id is still returned.
        EXPECT_EQ(manager_.drv_open(d.id, nullptr), 1) << name;
        return d.id;
    }

    TempDir dir_;
    RecordingRig rig_;
    DriverManager manager_{rig_.options(dir_.path())};
};

// Seven files, and only UPPER.SED and lower.sed are accepted. The rest are refused for kind_flags
// 0, class_flags 4, the .drv extension, a file too short for a header, and a wrong magic.
// UPPER.SED passing shows the extension is matched in any case.
TEST_F(Manager, ScanFillsRecordsWithAcceptedFilesOnly) {
    put_driver(file("UPPER.SED"), {.id = 3});
    put_driver(file("lower.sed"), {.id = 2, .outputs = 4});
    put_driver(file("kind0.sed"), {.id = 4, .kind_flags = 0});
    put_driver(file("class4.sed"), {.id = 5, .class_flags = 4});
    put_driver(file("other.drv"), {.id = 6});
    // 79 zero bytes, too few to hold a header.
    write_bytes(file("short.sed"), std::vector<uint8_t>(79, 0));
    // A copy of a valid file with only its first byte spoiled, so the magic is the one thing that
    // differs.
    auto bad_magic = read_bytes(file("lower.sed"));
    bad_magic[0] = 'X';
    write_bytes(file("magic.sed"), bad_magic);

    std::array<InterfaceDriver, kDriverRecords> records{};
    const uint32_t total = manager_.drv_scan(records, dir_.path(), 1, 3);

    // Each accepted driver needs 16 bytes plus the length of its back-end name "recording", 16 + 9
    // = 25. The two accepted files therefore total 50.
    const uint16_t memory = 16 + std::strlen("recording");
    EXPECT_EQ(total, 2u * memory);
    EXPECT_EQ(fixed_text(records[0].name), "UPPER");
    EXPECT_EQ(records[0].driver_id, 3);
    EXPECT_EQ(records[0].memory_size, memory);
    EXPECT_EQ(fixed_text(records[1].name), "lower");
    EXPECT_EQ(records[1].output_port_count, 4);
    // records starts zeroed, so driver_id 0 in the third slot shows nothing past the two accepted
    // files was filled.
    EXPECT_EQ(records[2].driver_id, 0);

    TempDir empty;
    // A directory with no driver files scans to a total of 0.
    EXPECT_EQ(manager_.drv_scan(records, empty.path(), 1, 3), 0u);
}

TEST_F(Manager, LoadResults) {
    put_driver(file("good.sed"), {.id = 7});
    write_bytes(file("short.sed"), std::vector<uint8_t>(60, 0));
    auto bad_magic = read_bytes(file("good.sed"));
    // Only the first four bytes change, to a magic other than SEDR.
    std::memcpy(bad_magic.data(), "SEDX", 4);
    write_bytes(file("magic.sed"), bad_magic);

    // The cases run in order against one manager, so "its id again" meets the driver that "a
    // driver" loaded just before it. That is also why loaded_count ends at 1.
    struct Case {
        const char* what;
        InterfaceDriver record;
        int result;
    };
    const Case cases[] = {
        {"id 0", record_for(file("good.sed"), 0), DRV_NO_ID},
        {"missing file", record_for(file("absent.sed"), 8), DRV_LOAD_FAILED},
        {"shorter than the header", record_for(file("short.sed"), 9), DRV_LOAD_FAILED},
        {"no SEDR", record_for(file("magic.sed"), 10), DRV_LOAD_FAILED},
        {"a driver", record_for(file("good.sed"), 7), DRV_LOADED},
        {"its id again", record_for(file("good.sed"), 7), DRV_ALREADY_LOADED},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block(c.record.memory_size);
        EXPECT_EQ(manager_.drv_load(c.record, dir_.path(), block), c.result) << c.what;
    }
    EXPECT_EQ(manager_.loaded_count(), 1);
}

TEST_F(Manager, LoadPlacesTheCodeOnAParagraphAndBindsItsBackEnd) {
    put_driver(file("rec.sed"), {.id = 1});
    put_driver(file("odd.sed"), {.id = 2, .backend = "nonesuch"});
    std::vector<uint8_t> block(record_for(file("rec.sed"), 1).memory_size);
    ASSERT_EQ(manager_.drv_load(record_for(file("rec.sed"), 1), {}, block), DRV_LOADED);

    // std::end includes the literal's terminating NUL, so the end is moved back by one and only
    // the nine characters are matched.
    auto at = std::search(block.begin(), block.end(), std::begin("recording"),
                          std::end("recording") - 1);
    ASSERT_NE(at, block.end());
    // The back-end name must start on a 16-byte boundary inside the caller's block.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&*at) % 16, 0u);
    EXPECT_EQ(manager_.drv_open(1, nullptr), 1);

    // A name no back end answers to loads, but never opens.
    std::vector<uint8_t> other(64);
    // Loading only records the back-end name, so an unknown name still loads. The failure shows up
    // at open, with a reason kept per id.
    ASSERT_EQ(manager_.drv_load(record_for(file("odd.sed"), 2), {}, other), DRV_LOADED);
    EXPECT_EQ(manager_.drv_open(2, nullptr), 0);
    EXPECT_FALSE(manager_.last_error(2).empty());
}

// Back ends come from the registry the manager was given: a driver file
// naming one this build lacks loads, and fails to open with the reason the
// registry keeps for it; a manager given no registry opens no driver.
TEST_F(Manager, BackEndsComeFromTheRegistryItWasGiven) {
    put_driver(file("jack.sed"), {.id = 3, .backend = "jack"});
    drivers::BackendRegistry lacking_jack;
    lacking_jack.add_absent("jack", "this build has no JACK back end");
    // Both option sets start from the rig's options and differ only in factory: a registry that
    // declares "jack" absent with its own reason, or no factory at all.
    DriverManagerOptions registry_options = rig_.options(dir_.path());
    registry_options.factory = lacking_jack;
    DriverManagerOptions no_registry = rig_.options(dir_.path());
    no_registry.factory = nullptr;
    const struct {
        const char* what;
        // A reference into the locals above, which outlive the loop.
        const DriverManagerOptions& options;
        const char* reason;
    } cases[] = {
        {"a registry without the back end", registry_options, "this build has no JACK back end"},
        {"no registry", no_registry, "unknown driver back end \"jack\""},
    };
    for (const auto& c : cases) {
        // A fresh manager per case, so id 3 can be loaded again each time.
        DriverManager manager(c.options);
        std::vector<uint8_t> block(record_for(file("jack.sed"), 3).memory_size);
        ASSERT_EQ(manager.drv_load(record_for(file("jack.sed"), 3), {}, block), DRV_LOADED) << c.what;
        EXPECT_EQ(manager.drv_open(3, nullptr), 0) << c.what;
        // With no registry the reason names the requested back end in quotes. With a registry it
        // is the registry's own text for that back end.
        EXPECT_EQ(manager.last_error(3), c.reason) << c.what;
    }
}

TEST_F(Manager, DispatchByIdAndToEveryDriverWhereAllowed) {
    load_open("one.sed", {.id = 1});
    load_open("two.sed", {.id = 2});
    // rig_.made lists back ends in the order they were made, so [0] belongs to id 1 and [1] to id
    // 2.
    auto one = rig_.made[0].second;
    auto two = rig_.made[1].second;
    uint8_t buffer[128];
    struct Case {
        const char* what;
        std::function<int()> call;
        int code, result, calls_one, calls_two;
    };
    // Id 0 reaches every driver for send_3 and set_thru. For read, open, input_on, load_bank and
    // set_hardware, id 0 returns 0 and calls nobody. An unknown id such as 9 returns 0. "read from
    // 1" reaches driver one and still returns 0, the count the back end reported.
    const Case cases[] = {
        {"send to all", [&] { return manager_.drv_send_3(0, 0x90, 60, 1, 1); }, DRV_SEND_3, 1, 1, 1},
        {"send to 2", [&] { return manager_.drv_send_3(2, 0x90, 60, 1, 1); }, DRV_SEND_3, 1, 0, 1},
        {"send to none", [&] { return manager_.drv_send_3(9, 0x90, 60, 1, 1); }, DRV_SEND_3, 0, 0, 0},
        {"thru to all", [&] { return manager_.drv_set_thru(0, 1, 3); }, DRV_SET_THRU, 1, 1, 1},
        {"read from 0", [&] { return manager_.drv_read(0, buffer, 128, 1); }, DRV_READ, 0, 0, 0},
        {"read from 1", [&] { return manager_.drv_read(1, buffer, 128, 1); }, DRV_READ, 0, 1, 0},
        {"open 0", [&] { return manager_.drv_open(0, nullptr); }, DRV_OPEN, 0, 0, 0},
        {"input on 0", [&] { return manager_.drv_input_on(0, [] {}, 4, 1); }, DRV_INPUT_ON, 0, 0, 0},
        {"input on 2", [&] { return manager_.drv_input_on(2, [] {}, 4, 1); }, DRV_INPUT_ON, 1, 0, 1},
        {"input off 9", [&] { return manager_.drv_input_off(9, 4, 1); }, DRV_INPUT_OFF, 0, 0, 0},
        {"input off 2", [&] { return manager_.drv_input_off(2, 4, 1); }, DRV_INPUT_OFF, 1, 0, 1},
        {"bank 0", [&] { return manager_.drv_load_bank(0, "x.ibk", {}); }, DRV_LOAD_BANK, 0, 0, 0},
        {"hardware 0", [&] { return manager_.drv_set_hardware(0, 4, 0x330); }, DRV_SET_HARDWARE, 0, 0, 0},
        {"special 1", [&] { uint8_t v = 1; return manager_.drv_set_special(1, 2, &v); }, DRV_SET_SPECIAL, 1, 1, 0},
    };
    for (const Case& c : cases) {
        // Counts are taken as differences per call code, so calls made by earlier cases do not
        // count against later ones.
        std::size_t before_one = one->calls(c.code).size();
        std::size_t before_two = two->calls(c.code).size();
        EXPECT_EQ(c.call(), c.result) << c.what;
        EXPECT_EQ(one->calls(c.code).size() - before_one, std::size_t(c.calls_one)) << c.what;
        EXPECT_EQ(two->calls(c.code).size() - before_two, std::size_t(c.calls_two)) << c.what;
    }

    // The first unload closes driver one and returns 1. A second unload of the same id finds
    // nothing and returns 0.
    EXPECT_EQ(manager_.drv_unload(1), 1);
    EXPECT_EQ(codes_of(one->calls()).back(), DRV_CLOSE);
    EXPECT_EQ(manager_.drv_unload(1), 0);
    // This broadcast reaches only driver two. Driver one keeps its one accepted send, from "send
    // to all". Driver two has three: "send to all", "send to 2" and this one.
    manager_.drv_send_3(0, 0x80, 60, 0, 1);
    EXPECT_EQ(one->accepted_sends().size(), 1u);
    EXPECT_EQ(two->accepted_sends().size(), 3u);
}

// With no held time, a send is due at rig_.now_ns. set_send_time holds a time for later sends
// until clear_send_time. An explicit due argument wins over the held time. ScopedSendTime holds
// its time only within its scope.
TEST_F(Manager, EverySendCarriesItsDueTime) {
    const uint16_t id = load_open("rec.sed", {.id = 1});
    rig_.now_ns = 5'000'000'000;
    manager_.drv_send_byte(id, 0xFA, 1);                      // now
    manager_.set_send_time(5'002'500'000);
    manager_.drv_send_3(id, 0x99, 36, 100, 1);                // held
    manager_.drv_send_2(id, 0xC9, 3, 1);                      // held
    manager_.drv_send_byte(id, 0xF8, 1, 5'001'000'000);       // its own
    manager_.clear_send_time();
    rig_.now_ns = 6'000'000'000;
    {
        ScopedSendTime scope(manager_, 6'010'000'000);
        manager_.drv_send_3(id, 0x99, 36, 0, 1);
    }
    manager_.drv_send_byte(id, 0xFC, 1);

    std::vector<int64_t> due;
    // Only calls that carry bytes are sends, so other calls such as the open are skipped.
    for (const auto& c : rig_.last()->calls()) {
        if (!c.bytes.empty()) due.push_back(c.due_ns);
    }
    // In order: now, held, held, the explicit 5'001'000'000, the scoped 6'010'000'000, then now
    // again at 6'000'000'000 once the scope has ended.
    const std::vector<int64_t> expected = {5'000'000'000, 5'002'500'000, 5'002'500'000,
                                           5'001'000'000, 6'010'000'000, 6'000'000'000};
    EXPECT_EQ(due, expected);
}

TEST_F(Manager, RefusedSendsAreRepeatedUpToTheBoundThenDropped) {
    DriverManagerOptions o = rig_.options(dir_.path());
    o.send_attempts = 5;
    DriverManager manager(o);
    // Behaviours are keyed by back-end name. The driver file below names "rec-busy", so its back
    // end refuses its first seven sends.
    rig_.behaviours["rec-busy"] = {.refused_sends = 7};
    put_driver(file("busy.sed"), {.id = 1, .backend = "rec-busy"});
    put_driver(file("shut.sed"), {.id = 2});
    std::vector<uint8_t> block(64);
    ASSERT_EQ(manager.drv_load(record_for(file("busy.sed"), 1), {}, block), DRV_LOADED);
    ASSERT_EQ(manager.drv_load(record_for(file("shut.sed"), 2), {}, block), DRV_LOADED);
    ASSERT_EQ(manager.drv_open(1, nullptr), 1);
    auto busy = rig_.made[0].second;

    // Five tries, dropped; then one try per send until the driver takes one.
    std::vector<std::size_t> tries;
    std::vector<int> results;
    // With five attempts allowed: the first send uses refusals 1 to 5 and is dropped. The second
    // and third get one try each, meeting refusals 6 and 7, and are dropped too. The fourth and
    // fifth are accepted. That gives three drops and results 0, 0, 0, 1, 1.
    for (int i = 0; i < 5; ++i) {
        std::size_t before = busy->calls(DRV_SEND_3).size();
        results.push_back(manager.drv_send_3(1, 0x90, 60, 100, 1));
        tries.push_back(busy->calls(DRV_SEND_3).size() - before);
    }
    EXPECT_EQ(tries, (std::vector<std::size_t>{5, 1, 1, 1, 1}));
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 1, 1}));
    EXPECT_EQ(manager.dropped_sends(), 3u);

    // A driver that was never opened refuses for ever: the send ends.
    EXPECT_EQ(manager.drv_send_byte(2, 0xF8, 1), 0);
    // Driver 2's back end exists, made at load, but was never opened. All five attempts are
    // refused, and the drop count rises to 4.
    EXPECT_EQ(rig_.made[1].second->calls(drivers::DRV_SEND_BYTE).size(), 5u);
    EXPECT_EQ(manager.dropped_sends(), 4u);
}

TEST_F(Manager, ScanAndProgramEndCloseLoadedDrivers) {
    load_open("rec.sed", {.id = 1});
    std::array<InterfaceDriver, kDriverRecords> records{};
    // A scan first unloads every loaded driver, closing it, so nothing is left loaded afterwards.
    EXPECT_GT(manager_.drv_scan(records, dir_.path(), 1, 3), 0u);
    EXPECT_EQ(manager_.loaded_count(), 0);
    EXPECT_EQ(codes_of(rig_.made[0].second->calls()).back(), DRV_CLOSE);

    // This manager is destroyed when the lambda returns. The log stays readable afterwards and
    // shows a close, even though this driver was loaded but never opened.
    auto log = [&] {
        DriverManager manager(rig_.options(dir_.path()));
        std::vector<uint8_t> block(64);
        EXPECT_EQ(manager.drv_load(record_for(file("rec.sed"), 1), {}, block), DRV_LOADED);
        return rig_.last();
    }();
    EXPECT_EQ(codes_of(log->calls()).back(), DRV_CLOSE);
}

TEST_F(Manager, AFullTableRefusesTheFiftyFirst) {
    std::vector<uint8_t> block(64);
    // Ids run from 1 to one past the table size. Every id within the table loads, and the one past
    // it fails. The same 64-byte block serves every load.
    for (uint16_t id = 1; id <= kLoadedDriverSlots + 1; ++id) {
        const std::string name = "d" + std::to_string(id) + ".sed";
        put_driver(file(name), {.id = id});
        const int expected = id <= kLoadedDriverSlots ? DRV_LOADED : DRV_LOAD_FAILED;
        EXPECT_EQ(manager_.drv_load(record_for(file(name), id), {}, block), expected) << id;
    }
    EXPECT_EQ(manager_.loaded_count(), kLoadedDriverSlots);
}

// A device whose open waits until the test lets it answer; shared by its
// back ends, which may outlive the manager's hold on them.
struct SlowDevice {
    // Guards every flag and counter below. Back ends touch them from whichever thread runs their
    // open and destructor.
    std::mutex mutex;
    // Signalled on release and on each back-end destruction.
    std::condition_variable changed;
    bool answers_first = false;  // the device answers, then the open goes on with its own work
    // Every open blocks until this is true. It stays true once set, so later opens return at once.
    bool released = false;
    int opens = 0;
    int closes = 0;
    // Counts SlowBackend destructors, one per back end, opened or not.
    int destroyed = 0;

    // Wakes every blocked open, so each returns 1.
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    // Waits (at most half a minute, against a hang) for `n` back ends gone.
    bool destroyed_at_least(int n) {
        // Returns false if 30 seconds pass with fewer than n destroyed.
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return destroyed >= n; });
    }
};

// Every instance shares one SlowDevice. Only open and close do any work. The other calls answer at
// once so that dispatch does not block.
class SlowBackend final : public drivers::DriverBackend {
public:
    explicit SlowBackend(std::shared_ptr<SlowDevice> device) : device_(std::move(device)) {}
    ~SlowBackend() override {
        std::lock_guard lock(device_->mutex);
        ++device_->destroyed;
        device_->changed.notify_all();
    }
    int open(const void*) override {
        // Reports the device as answered before blocking. The second SlowOpen test shows the
        // manager then waits for the open past its deadline.
        if (device_->answers_first) device_answered();
        std::unique_lock lock(device_->mutex);
        ++device_->opens;
        // The open is counted before it waits, so opens shows an open that has started but not yet
        // returned.
        device_->changed.wait(lock, [&] { return device_->released; });
        return 1;
    }
    int close() override {
        std::lock_guard lock(device_->mutex);
        ++device_->closes;
        return 1;
    }
    int send_byte(uint8_t, uint16_t, int64_t) override { return 1; }
    int send_2(uint8_t, uint8_t, uint16_t, int64_t) override { return 1; }
    int send_3(uint8_t, uint8_t, uint8_t, uint8_t, int64_t) override { return 1; }
    int read(uint8_t*, int, uint8_t) override { return 0; }
    int input_on(drivers::InputCallback, uint8_t, uint8_t) override { return 1; }
    int load_bank(const std::filesystem::path&) override { return 1; }
    int set_hardware(int, int) override { return 1; }
    int set_special(int, const uint8_t*) override { return 1; }
    int set_thru(int, uint16_t) override { return 1; }
    int input_off(uint8_t, uint8_t) override { return 1; }
    std::string last_error() const override { return ""; }

private:
    std::shared_ptr<SlowDevice> device_;
};

// A manager with a 100 ms open deadline. Every back end is a SlowBackend, whatever name the file
// gives.
class SlowOpen : public ::testing::Test {
protected:
    SlowOpen() {
        DriverManagerOptions o;
        o.directory = dir_.path();
        o.open_deadline_ns = 100'000'000;
        // Captures a copy of device_, which member initialisation has already set by the time the
        // constructor body runs. Each back end then holds the device for as long as it lives.
        o.factory = [device = device_](std::string_view, const drivers::BackendOptions&) {
            return std::make_unique<SlowBackend>(device);
        };
        manager_ = std::make_unique<DriverManager>(std::move(o));
    }
    uint16_t load(const std::string& name, uint16_t id) {
        const fs::path path = dir_.path() / name;
        put_driver(path, {.id = id, .backend = "slow"});
        std::vector<uint8_t> block(256);
        EXPECT_EQ(manager_->drv_load(record_for(path, id), {}, block), DRV_LOADED) << name;
        return id;
    }

    TempDir dir_;
    std::shared_ptr<SlowDevice> device_ = std::make_shared<SlowDevice>();
    std::unique_ptr<DriverManager> manager_;
};

// Given up at the deadline with the reason; a second driver of that back end
// is refused at once rather than meeting the first inside its library; the
// open that answers at last closes and destroys its back end, and from then
// on the back end opens again.
TEST_F(SlowOpen, AnOpenThatDoesNotAnswerIsGivenUpWithTheReason) {
    // The first open waits out the 100 ms deadline and returns 0 with the no-answer reason. Its
    // back end stays blocked inside open.
    EXPECT_EQ(manager_->drv_open(load("slow.sed", 1), nullptr), 0);
    EXPECT_EQ(manager_->last_error(1), kNoAnswerReason);
    // Refused at once: opens stays 1, so the second back end never entered open.
    EXPECT_EQ(manager_->drv_open(load("slower.sed", 2), nullptr), 0);
    EXPECT_EQ(manager_->last_error(2), std::string(kNoAnswerReason) + " (an earlier open is still waiting for it)");
    EXPECT_EQ(manager_->drv_unload(1), 1);
    EXPECT_EQ(manager_->drv_unload(2), 1);
    {
        std::lock_guard lock(device_->mutex);
        EXPECT_EQ(device_->opens, 1);
        // Unload destroyed only the never-opened back end. The first is still blocked in open.
        EXPECT_EQ(device_->destroyed, 1);  // the second, never opened
    }

    device_->release();
    // Once released, the blocked open returns 1. The manager then closes that back end and
    // destroys it, which brings destroyed to 2.
    ASSERT_TRUE(device_->destroyed_at_least(2));
    {
        std::lock_guard lock(device_->mutex);
        EXPECT_EQ(device_->closes, 1);  // the late open closed again
    }
    // Id 1 was unloaded, so it loads again. Since released is still true, this open returns at
    // once.
    EXPECT_EQ(manager_->drv_open(load("slow.sed", 1), nullptr), 1);
}

// A device that has answered is waited for past the deadline: the back end
// is busy with its own work (a large SoundFont), not with a silent server.
TEST_F(SlowOpen, AnOpenWhoseDeviceAnsweredIsWaitedForToItsEnd) {
    device_->answers_first = true;
    const uint16_t id = load("slow.sed", 1);
    // Releases after 400 ms, four times the deadline. drv_open still succeeds, because the device
    // answered first.
    std::thread late([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        device_->release();
    });
    EXPECT_EQ(manager_->drv_open(id, nullptr), 1);
    // The thread is joined before the fixture and its device are torn down.
    late.join();
}

}  // namespace
}  // namespace kadenzo

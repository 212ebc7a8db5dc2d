// The loaded-driver table and the dispatch of the protocol's calls by driver
// id. Reading the driver files (scan and load) is in driver_loading.cpp.
#include "engine/driver_manager.h"

#include <mutex>
#include <thread>
#include <utility>

namespace kadenzo {

using drivers::DriverBackend;

// Missing options get defaults here, so later code can call the clock and the factory without
// testing them. The attempt count is raised to at least 1 because with 0, send_repeated would send
// nothing, mark the slot stalled and count a drop.
DriverManager::DriverManager(DriverManagerOptions options)
    : options_(std::move(options)), unanswered_(make_unanswered_opens()) {
    if (!options_.clock) options_.clock = drivers::steady_now_ns;
    if (!options_.factory) options_.factory = drivers::BackendRegistry{};
    if (options_.send_attempts < 1) options_.send_attempts = 1;
}

// Unloading on destruction closes each backend and moves its last notices into unloaded_notices_
// before the slots are destroyed.
DriverManager::~DriverManager() { drv_unload_all(); }

// Id 0 never matches, because a free slot carries id 0. Every caller here holds table_mutex_,
// shared or exclusive, while it uses the returned slot.
DriverManager::Slot* DriverManager::find(uint16_t id) {
    if (id == 0) return nullptr;
    for (Slot& slot : slots_) {
        if (slot.id == id) return &slot;
    }
    return nullptr;
}

// Reuses the non-const search; the slot comes back as const, so nothing is written through it.
const DriverManager::Slot* DriverManager::find(uint16_t id) const {
    return const_cast<DriverManager*>(this)->find(id);
}

// Returns 1 when a loaded driver had this id, 0 when none did.
int DriverManager::drv_unload(uint16_t id) {
    std::unique_ptr<DriverBackend> gone;
    {
        std::unique_lock lock(table_mutex_);
        Slot* slot = find(id);
        if (!slot) return 0;
        // The slot is emptied under the exclusive lock, so a dispatch holding the shared lock sees
        // either the whole driver or a free slot, never a half-cleared one.
        gone = std::move(slot->backend);
        slot->backend_name.clear();
        slot->id = 0;
        slot->stalled = false;
        --count_;
    }
    // Closed out of the table and without its lock: closing waits for the
    // input thread, whose callback may be inside drv_read right now; that
    // read finds the driver gone and returns.
    gone->close();
    // What closing it finished (a take saved at DRV_CLOSE) is still told.
    std::vector<drivers::DriverNotice> last = gone->take_notices();
    // These wait here until take_notices swaps them out, because the slot that would have carried
    // them is already free.
    std::lock_guard keep(notices_mutex_);
    for (auto& notice : last) unloaded_notices_.push_back(std::move(notice));
    return 1;
}

// The lock is dropped before each drv_unload, which takes the exclusive lock itself and would
// block behind a shared lock still held by this thread.
void DriverManager::drv_unload_all() {
    for (;;) {
        uint16_t id = 0;
        {
            std::shared_lock lock(table_mutex_);
            for (const Slot& slot : slots_) {
                if (slot.id != 0) {
                    id = slot.id;
                    break;
                }
            }
        }
        // The loop ends when no slot is taken, or when the id found was freed by another thread
        // before drv_unload reached it.
        if (id == 0 || drv_unload(id) == 0) return;
    }
}

// drv_scan calls this first, so scanning leaves no driver loaded. Slots that drv_unload already
// freed are reset again, and count_ ends at 0.
void DriverManager::clear_table() {
    drv_unload_all();
    std::unique_lock lock(table_mutex_);
    for (Slot& slot : slots_) {
        slot.id = 0;
        slot.backend.reset();
        slot.backend_name.clear();
        slot.stalled = false;
    }
    count_ = 0;
}

// ---- Dispatch -------------------------------------------------------------

template <class Fn>
int DriverManager::call(uint16_t id, Fn fn) {
    // The shared lock is held for the whole backend call, so drv_unload waits for it to return. An
    // unknown id gives 0 without calling anything.
    std::shared_lock lock(table_mutex_);
    Slot* slot = find(id);
    return slot ? fn(*slot->backend) : 0;
}

template <class Send>
int DriverManager::send_repeated(Slot& slot, Send& send) {
    // A slot that failed before gets a single attempt, so one silent driver does not cost every
    // send all its retries. For example, with 3 attempts, a fresh slot that keeps failing sends 3
    // times with 2 pauses and is then marked stalled; its next send tries once.
    const int attempts = slot.stalled ? 1 : options_.send_attempts;
    int ax = 0;
    for (int i = 0; i < attempts; ++i) {
        if (i > 0 && options_.retry_pause_ns > 0) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(options_.retry_pause_ns));
        }
        ax = send(*slot.backend);
        // Only 1 counts as accepted; any other value is retried, and the last value is returned.
        if (ax == 1) {
            slot.stalled = false;
            return ax;
        }
    }
    slot.stalled = true;
    ++dropped_sends_;
    return ax;
}

template <class Send>
int DriverManager::send_to(uint16_t id, Send send) {
    std::shared_lock lock(table_mutex_);
    if (id != 0) {
        Slot* slot = find(id);
        return slot ? send_repeated(*slot, send) : 0;
    }
    // Every loaded driver in slot order; the result says whether all took it.
    int result = 0;
    bool first = true;
    for (Slot& slot : slots_) {
        if (slot.id == 0) continue;
        int ax = send_repeated(slot, send);
        // Example: two loaded drivers answering 1 and 0 give 0. A single driver's own value is
        // passed through as it is, even when it is not 0 or 1. With nothing loaded the result is
        // 0.
        result = first ? ax : (result == 1 && ax == 1 ? 1 : 0);
        first = false;
    }
    return result;
}

int DriverManager::drv_send_byte(uint16_t id, uint8_t byte, uint16_t port_mask, int64_t due_ns) {
    // The time is resolved once, before send_to, so every retry and every driver of a broadcast
    // gets the same due time.
    const int64_t t = resolve_time(due_ns);
    return send_to(id, [&](DriverBackend& b) { return b.send_byte(byte, port_mask, t); });
}

int DriverManager::drv_send_2(uint16_t id, uint8_t status, uint8_t data, uint16_t port_mask,
                              int64_t due_ns) {
    const int64_t t = resolve_time(due_ns);
    return send_to(id, [&](DriverBackend& b) { return b.send_2(status, data, port_mask, t); });
}

int DriverManager::drv_send_3(uint16_t id, uint8_t status, uint8_t data1, uint8_t data2,
                              uint8_t port_mask, int64_t due_ns) {
    const int64_t t = resolve_time(due_ns);
    return send_to(id, [&](DriverBackend& b) {
        return b.send_3(status, data1, data2, port_mask, t);
    });
}

int DriverManager::drv_read(uint16_t id, uint8_t* buffer, int size, uint8_t input_mask) {
    // A null buffer or a size of 0 or less returns 0 without reaching the backend.
    if (!buffer || size <= 0) return 0;
    return call(id, [&](DriverBackend& b) { return b.read(buffer, size, input_mask); });
}

// Turning input on or off waits for a running callback, which reads
// through the table: these calls hold no table lock while they wait. Only
// the foreground fills or empties the table, so the driver stays meanwhile.
int DriverManager::drv_input_on(uint16_t id, drivers::InputCallback callback, uint8_t irq,
                                uint8_t input_mask) {
    DriverBackend* b = backend(id);
    if (!b) return 0;
    b->input_on(std::move(callback), irq, input_mask);
    return 1;
}

int DriverManager::drv_input_off(uint16_t id, uint8_t irq, uint8_t input_mask) {
    DriverBackend* b = backend(id);
    if (!b) return 0;
    b->input_off(irq, input_mask);
    return 1;
}

int DriverManager::drv_load_bank(uint16_t id, std::string_view file_name,
                                 const std::filesystem::path& directory) {
    // The bank name is appended as given to the caller's directory, or to the default one when
    // that is empty.
    const std::filesystem::path path = directory_path(directory) / file_name;
    return call(id, [&](DriverBackend& b) { return b.load_bank(path); });
}

int DriverManager::drv_set_hardware(uint16_t id, int irq, int base_port) {
    return call(id, [&](DriverBackend& b) { return b.set_hardware(irq, base_port); });
}

int DriverManager::drv_set_special(uint16_t id, int selector, const uint8_t* value) {
    return call(id, [&](DriverBackend& b) { return b.set_special(selector, value); });
}

void DriverManager::tell_playing(bool on) {
    std::shared_lock lock(table_mutex_);
    // One clock reading is taken for all drivers, so they are told the same moment.
    const int64_t now = now_ns();
    for (Slot& slot : slots_) {
        if (slot.id != 0) slot.backend->playing(on, now);
    }
}

// Notices of unloaded drivers come first, then each loaded driver's in slot order. The two locks
// are taken one after the other, never together.
std::vector<drivers::DriverNotice> DriverManager::take_notices() {
    std::vector<drivers::DriverNotice> out;
    {
        std::lock_guard keep(notices_mutex_);
        out.swap(unloaded_notices_);
    }
    std::shared_lock lock(table_mutex_);
    for (Slot& slot : slots_) {
        if (slot.id == 0) continue;
        for (auto& notice : slot.backend->take_notices()) out.push_back(std::move(notice));
    }
    return out;
}

int DriverManager::drv_set_thru(uint16_t id, int on, uint16_t port_mask) {
    std::shared_lock lock(table_mutex_);
    if (id != 0) {
        Slot* slot = find(id);
        return slot ? slot->backend->set_thru(on, port_mask) : 0;
    }
    // Unlike send_to, a broadcast returns only the last loaded slot's answer. It returns 0 when
    // nothing is loaded.
    int ax = 0;
    for (Slot& slot : slots_) {
        if (slot.id != 0) ax = slot.backend->set_thru(on, port_mask);
    }
    return ax;
}

// ---- Send times and the external clock ------------------------------------

void DriverManager::set_send_time(int64_t due_ns) { held_send_time_ = due_ns; }

// kHeldSendTime marks that no time is held, so send_time follows the clock again.
void DriverManager::clear_send_time() { held_send_time_ = kHeldSendTime; }

int64_t DriverManager::now_ns() const { return options_.clock(); }

int64_t DriverManager::send_time() const {
    const int64_t held = held_send_time_;
    return held == kHeldSendTime ? now_ns() : held;
}

// Example: after set_send_time(5000), resolve_time(kHeldSendTime) gives 5000 until clear_send_time
// is called, while resolve_time(7000) always gives 7000.
int64_t DriverManager::resolve_time(int64_t due_ns) const {
    return due_ns == kHeldSendTime ? send_time() : due_ns;
}

void DriverManager::set_external_clock(std::function<void()> count) {
    external_clock_ = std::move(count);
}

// Does nothing until set_external_clock has supplied a function.
void DriverManager::count_external_clock() const {
    if (external_clock_) external_clock_();
}

void DriverManager::set_input_wake(std::function<void()> wake) { input_wake_ = std::move(wake); }

// Does nothing until set_input_wake has supplied a function.
void DriverManager::wake_for_input() const {
    if (input_wake_) input_wake_();
}

// ---- State ----------------------------------------------------------------

int DriverManager::loaded_count() const {
    std::shared_lock lock(table_mutex_);
    return count_;
}

bool DriverManager::is_loaded(uint16_t id) const {
    std::shared_lock lock(table_mutex_);
    return find(id) != nullptr;
}

DriverBackend* DriverManager::backend(uint16_t id) const {
    std::shared_lock lock(table_mutex_);
    const Slot* slot = find(id);
    return slot ? slot->backend.get() : nullptr;
}

std::string DriverManager::last_error(uint16_t id) const {
    std::shared_lock lock(table_mutex_);
    const Slot* slot = find(id);
    return slot ? slot->backend->last_error() : std::string();
}

// Example: with an empty argument and an empty options_.directory, the result is ".", the
// process's working directory.
std::filesystem::path DriverManager::directory_path(const std::filesystem::path& directory) const {
    if (!directory.empty()) return directory;
    return options_.directory.empty() ? std::filesystem::path(".") : options_.directory;
}

}  // namespace kadenzo

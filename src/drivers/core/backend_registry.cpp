// Back ends by name, and the stand-in for a name the registry does not serve.
#include "drivers/core/backend_registry.h"

#include <utility>

namespace kadenzo::drivers {

namespace {

// Stands in for every name the registry cannot make. open refuses, every other function code
// except close returns 0, and last_error always gives the reason.
class RefusingBackend final : public DriverBackend {
public:
    explicit RefusingBackend(std::string reason) : reason_(std::move(reason)) {}
    int open(const void*) override { return 0; }
    // Returns 1 so a manager that closes a driver whose open failed gets no second error.
    int close() override { return 1; }
    int send_byte(uint8_t, uint16_t, int64_t) override { return 0; }
    int send_2(uint8_t, uint8_t, uint16_t, int64_t) override { return 0; }
    int send_3(uint8_t, uint8_t, uint8_t, uint8_t, int64_t) override { return 0; }
    int read(uint8_t*, int, uint8_t) override { return 0; }
    int input_on(InputCallback, uint8_t, uint8_t) override { return 0; }
    int load_bank(const std::filesystem::path&) override { return 0; }
    int set_hardware(int, int) override { return 0; }
    int set_special(int, const uint8_t*) override { return 0; }
    int set_thru(int, uint16_t) override { return 0; }
    int input_off(uint8_t, uint8_t) override { return 0; }
    std::string last_error() const override { return reason_; }

private:
    std::string reason_;
};

}  // namespace

std::unique_ptr<DriverBackend> make_refusing_backend(std::string reason) {
    return std::make_unique<RefusingBackend>(std::move(reason));
}

void BackendRegistry::add(std::string name, Maker make) { put({std::move(name), std::move(make), {}}); }

void BackendRegistry::add_absent(std::string name, std::string reason) {
    put({std::move(name), {}, std::move(reason)});
}

// Replaces an earlier entry of the same name in its old place, so names() keeps the first
// insertion order. A name not yet present is appended. The search is linear over entries_.
void BackendRegistry::put(Entry entry) {
    for (Entry& e : entries_) {
        if (e.name == entry.name) {
            e = std::move(entry);
            return;
        }
    }
    entries_.push_back(std::move(entry));
}

// Returns the first entry with that exact name, or null when none matches.
const BackendRegistry::Entry* BackendRegistry::find(std::string_view name) const {
    for (const Entry& e : entries_) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

std::unique_ptr<DriverBackend> BackendRegistry::make(std::string_view name, const BackendOptions& options) const {
    const Entry* entry = find(name);
    // An unknown name "foo" gives a back end whose last_error is: unknown driver back end "foo".
    if (!entry) return make_refusing_backend("unknown driver back end \"" + std::string(name) + "\"");
    // An empty Maker marks an absent back end, and its stored reason becomes the open failure.
    if (!entry->make) return make_refusing_backend(entry->reason);
    return entry->make(options);
}

std::vector<std::string> BackendRegistry::names() const {
    std::vector<std::string> out;
    for (const Entry& e : entries_) {
        // Absent entries are skipped, so only back ends this registry can actually build are
        // listed.
        if (e.make) out.push_back(e.name);
    }
    return out;
}

bool BackendRegistry::has(std::string_view name) const {
    const Entry* entry = find(name);
    // Both unknown and absent names give false.
    return entry && entry->make;
}

}  // namespace kadenzo::drivers

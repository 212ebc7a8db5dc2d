// DRV_OPEN with a deadline. The open runs on a thread of its own while the
// caller waits; a device whose server never answers (SDL's audio open under
// an audio server whose session manager has gone waits for ever) leaves that
// thread behind, and the thread, not the table, owns the back end from then
// on: it closes it if the open ever succeeds and destroys it, so nothing the
// program still holds is touched after the caller has given up.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "drivers/core/backend_registry.h"
#include "engine/driver_manager.h"

namespace kadenzo {

using drivers::DriverBackend;

struct DriverManager::UnansweredOpens {
    std::mutex mutex;
    std::vector<std::string> names;  // one entry per open still waiting

    bool waiting(const std::string& name) {
        std::lock_guard lock(mutex);
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    void remember(const std::string& name) {
        std::lock_guard lock(mutex);
        names.push_back(name);
    }
    void forget(const std::string& name) {
        std::lock_guard lock(mutex);
        if (const auto it = std::find(names.begin(), names.end(), name); it != names.end()) names.erase(it);
    }
};

std::shared_ptr<DriverManager::UnansweredOpens> DriverManager::make_unanswered_opens() {
    return std::make_shared<UnansweredOpens>();
}

namespace {

// One open, shared by the caller and the thread that runs it.
struct OpenCall {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    int result = 0;
    // Set by the caller that stopped waiting: the thread owns `owned`.
    bool abandoned = false;
    std::unique_ptr<DriverBackend> owned;
};

}  // namespace

int DriverManager::drv_open(uint16_t id, const void* params) {
    DriverBackend* backend = nullptr;
    std::string name;
    {
        std::shared_lock lock(table_mutex_);
        Slot* slot = find(id);
        if (!slot) return 0;
        backend = slot->backend.get();
        name = slot->backend_name;
    }
    // A second open would meet the first inside the same library (SDL's audio
    // is not made to be started from two threads at once).
    if (unanswered_->waiting(name)) {
        refuse_opens(id, std::string(kNoAnswerReason) + " (an earlier open is still waiting for it)");
        return 0;
    }
    // Only the page loop loads and unloads, so the back end stays meanwhile.
    backend->expect_answer();
    auto call = std::make_shared<OpenCall>();
    try {
        std::thread([call, backend, params, unanswered = unanswered_, name] {
            const int result = backend->open(params);
            std::unique_ptr<DriverBackend> owned;
            {
                std::lock_guard guard(call->mutex);
                call->done = true;
                call->result = result;
                if (call->abandoned) {
                    owned = std::move(call->owned);
                    unanswered->forget(name);  // under call->mutex, the order the caller takes them in
                }
            }
            call->finished.notify_all();
            // An open that succeeded after all is closed again: nobody plays through it.
            if (owned && result == 1) owned->close();
        }).detach();
    } catch (const std::system_error&) {
        return backend->open(params);  // no thread to be had: waited for as it always was
    }
    std::unique_lock lock(call->mutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::nanoseconds(options_.open_deadline_ns);
    if (call->finished.wait_until(lock, deadline, [&] { return call->done; })) return call->result;
    if (backend->answered()) {
        // The device is there; the back end is busy with its own work.
        call->finished.wait(lock, [&] { return call->done; });
        return call->result;
    }
    call->abandoned = true;
    unanswered_->remember(name);
    refuse_opens(id, kNoAnswerReason, &call->owned);
    return 0;
}

void DriverManager::refuse_opens(uint16_t id, const std::string& reason, std::unique_ptr<DriverBackend>* keep) {
    std::unique_ptr<DriverBackend> replaced;
    {
        std::unique_lock lock(table_mutex_);
        Slot* slot = find(id);
        if (!slot) return;
        replaced = std::move(slot->backend);
        slot->backend = drivers::make_refusing_backend(reason);
        slot->stalled = false;
    }
    if (keep) *keep = std::move(replaced);
}

}  // namespace kadenzo

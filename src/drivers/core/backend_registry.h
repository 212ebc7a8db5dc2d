// Back ends by name, the name a driver file stores after its header. The
// program fills one registry with the back ends of its build
// (drivers/builtin) and hands it to the driver manager as its factory; the
// tests add their doubles to theirs. Nothing here is global: whoever makes
// drivers holds the registry.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/core/driver_backend.h"

namespace kadenzo::drivers {

class BackendRegistry {
public:
    using Maker = std::function<std::unique_ptr<DriverBackend>(const BackendOptions& options)>;

    // `name` is made by `make` from now on, in place of any earlier entry of
    // that name.
    void add(std::string name, Maker make);
    // `name` is a back end this build lacks: it loads, and its DRV_OPEN
    // fails with `reason` ("this build has no JACK back end").
    void add_absent(std::string name, std::string reason);

    // The back end of that name. A name the registry lacks, or one added as
    // absent, gives a back end whose DRV_OPEN fails and says why.
    std::unique_ptr<DriverBackend> make(std::string_view name, const BackendOptions& options = {}) const;
    // The driver manager's factory is the registry itself.
    std::unique_ptr<DriverBackend> operator()(std::string_view name, const BackendOptions& options) const {
        return make(name, options);
    }

    // The names of the back ends it makes (not the absent ones), in the order
    // they were added.
    std::vector<std::string> names() const;
    bool has(std::string_view name) const;

private:
    struct Entry {
        std::string name;
        Maker make;          // empty for an absent back end
        std::string reason;  // why an absent one cannot open
    };
    const Entry* find(std::string_view name) const;
    void put(Entry entry);

    std::vector<Entry> entries_;
};

// A back end that never opens and gives `reason` as its last error: for a
// driver file naming a back end this build does not have, and for a driver
// whose device did not answer its open in time.
std::unique_ptr<DriverBackend> make_refusing_backend(std::string reason);

}  // namespace kadenzo::drivers

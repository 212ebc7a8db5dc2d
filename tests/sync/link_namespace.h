// Link sessions in the tests never touch the real network: they run inside
// a network namespace that holds only the loopback interface, set up for
// multicast. A test re-runs itself there (unshare) and skips with the
// reason where namespaces are not allowed; the programs it starts check
// where they are before they join a session.
#pragma once

#include <net/if.h>

#include <cstdlib>
#include <string>

namespace kadenzo::test {

inline constexpr const char* kInNamespaceVariable = "KADENZO_LINK_NETNS";

// "" when the only network interface is loopback, else what is wrong.
inline std::string why_not_loopback_only() {
    // Asked of the kernel for this process's namespace (sysfs would show
    // the namespace it was mounted in).
    struct if_nameindex* names = if_nameindex();
    if (names == nullptr) return "can't list the network interfaces";
    std::string others;
    for (const struct if_nameindex* n = names; n->if_index != 0; ++n)
        if (std::string(n->if_name) != "lo") others += std::string(" ") + n->if_name;
    if_freenameindex(names);
    if (others.empty()) return "";
    return "not in a loopback-only network namespace (interfaces:" + others + ")";
}

// The shell command that runs `command` in a fresh network namespace with
// loopback up and multicast routed over it.
inline std::string in_loopback_namespace(const std::string& command) {
    return std::string("unshare -rn sh -c 'ip link set lo up && ip link set lo multicast on && "
                       "ip route add 224.0.0.0/4 dev lo && ") +
           kInNamespaceVariable + "=1 exec " + command + "'";
}

// Whether this process runs inside such a namespace, started by a test.
inline bool in_test_namespace() { return std::getenv(kInNamespaceVariable) != nullptr; }

}  // namespace kadenzo::test

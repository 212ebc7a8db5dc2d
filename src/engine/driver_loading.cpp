// Finding and loading driver files: the scan that fills the InterfaceDriver
// records, and the load that reads a driver's code into its block and binds
// it to the back end the code names. Extensions match without regard to
// case, as they always did; names are kept as stored on disk.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

#include "engine/driver_header.h"
#include "engine/driver_manager.h"

namespace kadenzo {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view DRIVER_EXTENSION = "SED";

bool is_regular(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The driver path built from a directory, a base name and an extension: the
// name cut at its first "." or after 8 characters, then ".", then the
// extension. The file on disk may carry either in any case.
std::optional<fs::path> driver_path(const fs::path& directory, std::string_view name,
                                    std::string_view extension) {
    const std::string wanted = driver_base_name(name) + "." + std::string(extension);
    if (is_regular(directory / wanted)) return directory / wanted;
    std::error_code ec;
    std::vector<std::string> found;
    fs::directory_iterator it(directory, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string file = it->path().filename().string();
        if (same_text_any_case(file, wanted) && is_regular(it->path())) found.push_back(std::move(file));
    }
    if (found.empty()) return std::nullopt;
    std::sort(found.begin(), found.end());
    return directory / found.front();
}

// Places the code on the first 16-byte boundary past the block's start, as a
// driver's code always was, and copies as much of it as the block holds.
std::span<const uint8_t> place_code(std::span<uint8_t> block, std::span<const uint8_t> code) {
    const auto address = reinterpret_cast<std::uintptr_t>(block.data());
    const std::size_t offset = 16 - address % 16;
    if (block.size() <= offset) return {};
    std::span<uint8_t> room = block.subspan(offset);
    const std::size_t n = std::min(room.size(), code.size());
    std::copy_n(code.begin(), n, room.begin());
    return room.first(n);
}

}  // namespace

uint32_t DriverManager::drv_scan(std::span<InterfaceDriver> records, const fs::path& directory,
                                 uint8_t kind_bits, uint8_t class_bits) {
    clear_table();
    const fs::path dir = directory_path(directory);
    uint32_t total = 0;
    std::size_t filled = 0;
    std::size_t examined = 0;
    for (const std::string& name : files_with_extension(dir, DRIVER_EXTENSION)) {
        if (examined++ == kDriverRecords || filled == records.size()) break;
        auto start = read_file_start(dir / name, DRIVER_HEADER_SIZE);
        if (!start || !driver_header_accepted(*start, kind_bits, class_bits)) continue;
        std::span<const uint8_t> bytes(*start);
        const DriverHeader header = decode_driver_header(bytes.first<DRIVER_HEADER_SIZE>());
        records[filled] = make_interface_driver(header, name);
        total += records[filled].memory_size;
        ++filled;
    }
    return total;
}

int DriverManager::drv_load(const InterfaceDriver& record, const fs::path& directory,
                            std::span<uint8_t> block) {
    if (record.driver_id == 0) return DRV_NO_ID;
    if (is_loaded(record.driver_id)) return DRV_ALREADY_LOADED;

    const fs::path dir = directory_path(directory);
    auto path = driver_path(dir, fixed_text(record.name), DRIVER_EXTENSION);
    if (!path) return DRV_LOAD_FAILED;
    auto head = read_file_start(*path, DRIVER_HEADER_SIZE);
    // Only the length and the magic are tested here; the flags were the scan's.
    if (!head || head->size() != DRIVER_HEADER_SIZE ||
        !std::equal(head->begin(), head->begin() + 4, "SEDR")) {
        return DRV_LOAD_FAILED;
    }
    std::span<const uint8_t> head_bytes(*head);
    const DriverHeader header = decode_driver_header(head_bytes.first<DRIVER_HEADER_SIZE>());

    // A short read of the code goes unnoticed: the back-end name is what was read.
    auto file = read_file_start(*path, DRIVER_HEADER_SIZE + header.code_length);
    if (!file) return DRV_LOAD_FAILED;
    std::span<const uint8_t> code = std::span<const uint8_t>(*file).subspan(DRIVER_HEADER_SIZE);
    const std::string backend_name = driver_backend_name(header, place_code(block, code));

    // The table takes the id from the header. A file changed since the scan
    // may carry an id that cannot be called (0) or one already loaded.
    if (header.driver_id == 0) return DRV_LOAD_FAILED;
    auto backend = options_.factory(backend_name, {options_.directory, options_.clock, options_.recordings, dir});
    if (!backend) return DRV_LOAD_FAILED;

    std::unique_lock lock(table_mutex_);
    if (find(header.driver_id)) return DRV_ALREADY_LOADED;
    for (Slot& slot : slots_) {
        if (slot.id != 0) continue;
        slot.id = header.driver_id;
        slot.backend = std::move(backend);
        slot.backend_name = backend_name;
        slot.stalled = false;
        ++count_;
        return DRV_LOADED;
    }
    return DRV_LOAD_FAILED;  // all 50 slots taken
}

}  // namespace kadenzo

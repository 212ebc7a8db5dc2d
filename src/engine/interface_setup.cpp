// load_interface and reconfigure_ports, in the order the driver has always
// been brought up: scan, load, hardware settings, open, input and thru, ports,
// instrument bank, Special.
#include "engine/interface_setup.h"

#include <cctype>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/fatal.h"
#include "engine/driver_header.h"
#include "engine/driver_manager.h"
#include "engine/input_callback.h"

namespace kadenzo {

namespace fs = std::filesystem;

namespace {

// Only records whose name matches INSTALLED_NAME are ever opened; the bank file is looked for in
// the directory the driver was found in.
constexpr const char* INSTALLED_NAME = "kadenzo";
constexpr const char* BANK_FILE = "kadenzo.ibk";
constexpr uint8_t SCAN_KIND_BITS = 1;
constexpr uint8_t SCAN_CLASS_BITS = 3;
constexpr int SPECIAL_SELECTOR = 2;

// Compares the length first, then each lower-cased character against INSTALLED_NAME, so "KADENZO"
// matches and "kadenzo2" fails on length alone; INSTALLED_NAME must stay lower case for any match.
bool is_installed_name(const InterfaceDriver& record) {
    const std::string name = fixed_text(record.name);
    if (name.size() != std::char_traits<char>::length(INSTALLED_NAME)) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(name[i])) != INSTALLED_NAME[i]) return false;
    }
    return true;
}

// Swapping with an empty vector gives back the block's capacity as well as its contents.
void free_block(DriverManager& manager) { std::vector<uint8_t>().swap(manager.sing_buf); }

// The settings folder (an empty path: the manager's directory), the program's
// data directory, then each directory of the search path.
std::vector<fs::path> driver_directories(const Context& ctx, const DriverManager& manager,
                                         const fs::path& start_dir) {
    // The start directory always comes first, so the settings folder wins over the data directory
    // and the search path. The search path is bounded by both its count and kSearchDirs, and empty
    // entries are skipped.
    std::vector<fs::path> dirs{start_dir};
    if (!manager.data_directory().empty()) dirs.push_back(manager.data_directory());
    for (int i = 0; i < ctx.search_path.count && i < kSearchDirs; ++i) {
        std::string dir = fixed_text(ctx.search_path.dirs[i]);
        if (!dir.empty()) dirs.emplace_back(dir);
    }
    return dirs;
}

// The first directory whose scan finds any driver, with the records filled.
// A kadenzo.sed in the settings folder is the one the user installed: when
// it is damaged, no other directory's driver stands in for it unnoticed.
std::optional<fs::path> scan_for_drivers(Context& ctx, DriverManager& manager,
                                         const fs::path& start_dir) {
    // Each drv_scan closes and forgets every loaded driver, so only the last directory scanned is
    // reflected in the records. A scan whose memory sizes sum to 0 counts as finding nothing.
    const std::vector<fs::path> dirs = driver_directories(ctx, manager, start_dir);
    for (const fs::path& dir : dirs) {
        if (manager.drv_scan(ctx.drv.records, dir, SCAN_KIND_BITS, SCAN_CLASS_BITS) > 0) return dir;
        std::error_code ec;
        // This applies only to the first directory: a kadenzo.sed there that the scan did not
        // accept ends the search with no directory.
        if (dir == dirs.front() && fs::exists(manager.directory_path(dir) / "kadenzo.sed", ec)) break;
    }
    return std::nullopt;
}

// Loads record i from `dir` into a fresh sing.buf and opens it; true when it
// became the active driver.
bool open_record(Context& ctx, DriverManager& manager, int i, const fs::path& dir) {
    const InterfaceDriver& record = ctx.drv.records[i];
    try {
        // The block is zero-filled and exactly the record's memory size, which is the least
        // drv_load accepts.
        manager.sing_buf.assign(record.memory_size, 0);
    } catch (const std::bad_alloc&) {
        fatal(ctx, "Out of memory: [sing.c: sing.buf]", false);
    }
    const uint16_t id = record.driver_id;
    // On failure the caller's loop moves on to the next record with the installed name.
    if (manager.drv_load(record, dir, manager.sing_buf) != DRV_LOADED) {
        manager.open_failure = "can't load the driver file";
        free_block(manager);
        return false;
    }
    // Hardware settings go to the driver before DRV_OPEN; their result is not checked.
    manager.drv_set_hardware(id, record.irq, record.base_port);
    // Only 1 counts as opened. A back end that missed the open deadline has already been swapped
    // for a refusing one whose reason last_error reports.
    if (manager.drv_open(id, nullptr) != 1) {
        manager.open_failure = manager.last_error(id);
        if (manager.open_failure.empty()) manager.open_failure = "the driver did not open";
        // A driver that does not open leaves the table too, so nothing can
        // reach it (and its code block) after the block is freed.
        manager.drv_unload(id);
        free_block(manager);
        return false;
    }
    // driver_ready and active_driver must be set before announce_input, which reaches no driver
    // without an active record.
    ctx.drv.driver_ready = 1;
    ctx.drv.active_driver = static_cast<int16_t>(i);
    announce_input(ctx, manager);
    manager.drv_set_thru(id, ctx.mctrl.thru_enabled, ctx.mctrl.thru_ports);
    return true;
}

// Drops an output port from the clock and thru masks. Any metronome, pattern line or program-set
// mask that used the port falls back to port 1 as a whole; for example, 0x0006 with bit 0x0004
// becomes 1, not 0x0002.
void clear_port_bit(Context& ctx, uint16_t bit) {
    MidiControl& m = ctx.mctrl;
    m.clock_ports &= static_cast<uint16_t>(~bit);
    m.thru_ports &= static_cast<uint16_t>(~bit);
    if (ctx.metronome.metronome_ports & bit) ctx.metronome.metronome_ports = 1;
    for (Pattern& pattern : ctx.patterns) {
        for (PatternLine& line : pattern.lines) {
            if (line.port_mask & bit) line.port_mask = 1;
        }
        for (ProgramSetEntry& entry : pattern.program_set) {
            if (entry.port_mask & bit) entry.port_mask = 1;
        }
    }
}

}  // namespace

const InterfaceDriver* active_record(const Context& ctx) {
    const int16_t i = ctx.drv.active_driver;
    // driver_ready must be exactly 1, and the index must lie within the records.
    if (ctx.drv.driver_ready != 1 || i < 0 || i >= kDriverRecords) return nullptr;
    return &ctx.drv.records[i];
}

uint16_t active_driver_id(const Context& ctx) {
    const InterfaceDriver* record = active_record(ctx);
    return record ? record->driver_id : 0;
}

int announce_input(Context& ctx, DriverManager& manager) {
    const InterfaceDriver* record = active_record(ctx);
    if (!record) return 0;
    const uint16_t id = record->driver_id;
    const uint8_t ports = ctx.mctrl.input_ports;
    // The callback captures the current input_ports, so after that mask changes the input has to
    // be turned off and announced again.
    return manager.drv_input_on(id, make_input_callback(ctx.rt, manager, id, ports), record->irq,
                                ports);
}

void load_interface(Context& ctx, DriverManager& manager, const fs::path& start_dir) {
    DriverSlots& drv = ctx.drv;
    if (drv.driver_ready != 0 && active_record(ctx)) {
        manager.drv_unload(active_driver_id(ctx));
        free_block(manager);
    }
    drv.driver_ready = 0;
    drv.active_driver = -1;
    manager.open_failure.clear();
    free_block(manager);
    // Zeroing every id keeps records from an earlier scan out of the loop below, which stops at
    // the first id of 0.
    for (InterfaceDriver& record : drv.records) record.driver_id = 0;
    std::error_code ec;
    // This preset reason stays unless a driver opens. open_record replaces it with its own reason
    // when a load or open fails.
    manager.open_failure = fs::exists(manager.directory_path(start_dir) / "kadenzo.sed", ec)
                               ? "kadenzo.sed is damaged or not a driver file"
                               : "no interface driver is installed (kadenzo.sed)";

    std::optional<fs::path> dir = scan_for_drivers(ctx, manager, start_dir);
    if (!dir) return;
    for (int i = 0; i < kDriverRecords && drv.records[i].driver_id != 0; ++i) {
        if (is_installed_name(drv.records[i]) && open_record(ctx, manager, i, *dir)) break;
    }
    const InterfaceDriver* record = active_record(ctx);
    if (!record) return;
    manager.open_failure.clear();

    reconfigure_ports(ctx, manager);
    const uint16_t id = record->driver_id;
    // The bank is loaded from the directory where the driver was found.
    if (record->synth_kind == 1) {
        manager.drv_load_bank(id, BANK_FILE, *dir);  // the bank beside its driver
        manager.drv_set_special(id, SPECIAL_SELECTOR, &record->special_value);
    }
    if (id == 5 || id == 6) manager.drv_set_special(id, SPECIAL_SELECTOR, &record->special_value);
}

void reconfigure_ports(Context& ctx, DriverManager& manager) {
    const InterfaceDriver* record = active_record(ctx);
    if (!record) return;
    MidiControl& m = ctx.mctrl;
    // Input goes off before the masks change, because the running callback holds the old input
    // mask.
    manager.drv_input_off(record->driver_id, record->irq, m.input_ports);

    // Every output port is set first, then the bits from output_port_count up are cleared; with 2
    // output ports, clock_ports ends as 0x0003.
    m.clock_ports = 0xFFFF;
    for (int k = record->output_port_count; k < 16; ++k) {
        clear_port_bit(ctx, static_cast<uint16_t>(1u << k));
    }
    for (int k = record->input_port_count; k < 8; ++k) {
        // If any selected input port lies beyond the driver's count, the whole input mask falls
        // back to port 1.
        if (m.input_ports & (1u << k)) m.input_ports = 1;
    }

    announce_input(ctx, manager);
    manager.drv_set_thru(record->driver_id, m.thru_enabled, m.thru_ports);
}

void release_interface(Context& ctx, DriverManager& manager) {
    // Drivers are unloaded before their code block is freed, so none can reach the block
    // afterwards.
    manager.drv_unload_all();
    free_block(manager);
    ctx.drv.driver_ready = 0;
    ctx.drv.active_driver = -1;
}

}  // namespace kadenzo

// The ends of a run: the emergency save the fatal-error path calls, and the
// pieces every end shares (clock and driver released, graphics closed, the
// process ended through the exit hook).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/driver_notices.h"
#include "app/program.h"
#include "formats/document_convert.h"
#include "formats/document_file.h"
#include "formats/document_writer.h"
#include "engine/clock_engine.h"
#include "engine/interface_setup.h"
#include "toolkit/input.h"

namespace kadenzo {

namespace {

constexpr const char* kErrorFile = "error.kdz";

void print_support_notice() {
    std::printf(
        "+--------------------------------------------------------------+\n"
        "|  Kadenzo has met an error it cannot recover from.            |\n"
        "|  All your data is being saved in the file error.kdz in the   |\n"
        "|  current directory; load it to go on with your work.         |\n"
        "|  Please write down the message above and what you were doing |\n"
        "|  and send both to Kadenzo support.                           |\n"
        "+--------------------------------------------------------------+\n");
}

}  // namespace

bool Program::save_error_file(Context& c) {
    FileName& name = c.settings.file_name;
    name.fill('\0');
    std::memcpy(name.data(), kErrorFile, std::strlen(kErrorFile));
    try {
        return k_save_file(c) == 0;
    } catch (const std::bad_alloc&) {
        return false;  // out of memory is a likely reason to be here
    }
}

void Program::emergency_save(Context& c, bool save) {
    end_guard.page_loop_ends();
    if (save) {
        end_guard.begin_save();
        std::printf("\nAvailable Memory: %u\n", available_memory());
        print_support_notice();
        std::fflush(stdout);
        if (!save_error_file(c)) std::printf("Sorry...error.kdz could not be written.\n");
        std::fflush(stdout);
        end_guard.finish_save();
    } else {
        end_guard.settle_save();
    }
    release_playback();
}

void Program::publish_work(const Context& c) {
    if (!c.settings.work_changed) {
        end_guard.publish_work(nullptr);
        return;
    }
    try {
        const auto doc = std::make_unique<DocumentFile>(capture_document(c));
        end_guard.publish_work(std::make_shared<const std::vector<uint8_t>>(write_document(*doc)));
    } catch (const std::bad_alloc&) {
        // The last copy stays: short of memory now, maybe not at the end.
    }
}

void Program::release_playback() {
    if (!playback) return;
    // A Link session is left here: its network thread must be gone before
    // the process's static objects are.
    playback->sync.source.reset();
    clock_exit(playback->engine);
    // Every driver gets DRV_CLOSE, so that a recording is finished; no
    // screen is left to show where it went.
    release_interface(playback->ctx, playback->manager);
    print_driver_notices(playback->manager);
}

void Program::close_graphics() {
    if (tk) {
        ui::graphics_off(*tk);
    } else if (kit) {
        kit->hide_pointer();
        kit->reset_clip();
        kit->set_back(0);
        kit->erase_rect(gfx::full_screen());
        platform.present(kit->framebuffer(), kit->pointer());
    }
    platform.close();
}

void Program::exit(int code) {
    end_guard.exiting();
    std::fflush(stdout);
    if (env.exit_program) env.exit_program(code);
    std::exit(code);
}

}  // namespace kadenzo

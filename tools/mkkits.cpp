// mkkits: writes the drum-kit files Kadenzo ships ("gm.kit", "rock.kit",
// "electro.kit", "latin.kit") into the given directory with the program's
// own kit writer, so that "Load Drum Kit" lists them.
//
//   mkkits DIRECTORY
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "model/context.h"
#include "drum_kits.h"
#include "formats/kit_file.h"

int main(int argc, char** argv) {
    using namespace kadenzo;
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkkits DIRECTORY\n");
        return 2;
    }
    // The name buffer holds a name, not a path: write from inside the directory.
    if (::chdir(argv[1]) != 0) {
        std::fprintf(stderr, "mkkits: can't enter %s\n", argv[1]);
        return 1;
    }
    Context ctx;
    for (const tools::ShippedKit& kit : tools::kShippedKits) {
        Pattern& pattern = ctx.patterns[0];
        for (int i = 0; i < kLineCount; ++i) {
            PatternLine& line = pattern.lines[i];
            line.name.fill('\0');
            std::strncpy(line.name.data(), kit.voices[i].name, line.name.size() - 1);
            line.channel = tools::kDrumChannel;
            line.key = kit.voices[i].key;
            line.port_mask = 1;
        }
        ctx.settings.kit_file_name.fill('\0');
        std::strncpy(ctx.settings.kit_file_name.data(), kit.file, ctx.settings.kit_file_name.size() - 1);
        if (kit_save(ctx, 0) != 0) {
            std::fprintf(stderr, "mkkits: can't write %s/%s\n", argv[1], kit.file);
            return 1;
        }
    }
    return 0;
}

// Helpers of the MIDI file tests: an independent reader (midicsv) that turns
// a written file into one text line per event, and a small document to
// render, built through the note store.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/division_ticks.h"
#include "model/note_store.h"
#include "files_test_util.h"

namespace kadenzo::test {

struct CommandRun {
    int exit_code = -1;
    std::string output;  // standard output; standard error goes to `errors`
    std::string errors;
};

// Runs a shell command; its standard error is kept apart.
inline CommandRun run_command(const std::string& command) {
    CommandRun run;
    const std::string errors_file = "command-errors.txt";
    FILE* pipe = ::popen((command + " 2>" + errors_file).c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = ::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::vector<uint8_t> e = read_bytes(errors_file);
    run.errors.assign(e.begin(), e.end());
    std::remove(errors_file.c_str());
    return run;
}

// The file as midicsv reads it: one line per record, "track,time,type,..."
// with the blanks after the commas taken out. A file midicsv complains about
// fails the test.
inline std::vector<std::string> midicsv_lines(const std::string& path) {
    const CommandRun run = run_command("midicsv '" + path + "'");
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(run.errors, "") << path;
    std::vector<std::string> lines;
    std::istringstream in(run.output);
    std::string line;
    while (std::getline(in, line)) {
        std::string compact;
        for (size_t i = 0; i < line.size(); ++i)
            if (!(line[i] == ' ' && i > 0 && line[i - 1] == ',')) compact += line[i];
        if (!compact.empty() && compact.back() == '\r') compact.pop_back();
        lines.push_back(compact);
    }
    return lines;
}

// The lines of one track whose type is one of `types` (e.g. "Note_on_c").
inline std::vector<std::string> events_of(const std::vector<std::string>& lines, int track,
                                          const std::vector<std::string>& types) {
    std::vector<std::string> out;
    const std::string prefix = std::to_string(track) + ",";
    for (const std::string& l : lines) {
        if (!l.starts_with(prefix)) continue;
        for (const std::string& t : types)
            if (l.find("," + t + ",") != std::string::npos || l.ends_with("," + t)) out.push_back(l);
    }
    return out;
}

// How many tracks the header announces, and how many midicsv found.
inline int header_tracks(const std::vector<std::string>& lines) {
    if (lines.empty()) return -1;
    int format = 0, tracks = 0, division = 0;
    if (std::sscanf(lines[0].c_str(), "0,0,Header,%d,%d,%d", &format, &tracks, &division) != 3) return -1;
    return tracks;
}

inline int tracks_found(const std::vector<std::string>& lines) {
    int n = 0;
    for (const std::string& l : lines)
        if (l.find(",Start_track") != std::string::npos) ++n;
    return n;
}

// Pattern p cleared of notes; its lines named nothing, channel 9, key 36 + line.
inline void plain_pattern(Context& ctx, int p) {
    release_pattern_notes(ctx, p);
    for (int i = 0; i < kLineCount; ++i) {
        PatternLine& l = ctx.patterns[p].lines[i];
        l.name.fill('\0');
        l.channel = 9;
        l.key = static_cast<int8_t>(36 + i);
        l.fill_percent = 0;
        l.muted = 0;
    }
}

}  // namespace kadenzo::test

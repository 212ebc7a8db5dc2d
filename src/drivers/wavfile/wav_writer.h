// A 16-bit PCM WAV file, shared by the WAV-file driver and the offline render:
// the samples go into a temporary file beside the target, which replaces the
// target only when close() has patched the sizes, so a failed or abandoned
// recording never leaves a partial file under the target's name. The target
// follows the rules of every save: links are written through, and only a
// regular file is replaced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/file_access.h"

namespace kadenzo::drivers {

constexpr std::size_t WAV_HEADER_SIZE = 44;
// The rate of every WAV file the program writes, takes and renders alike, so
// that a take and a render of the same music can be laid side by side.
constexpr int WAV_SAMPLE_RATE = 48000;

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates the temporary file beside `path` and writes a header for no samples.
    bool open(const std::filesystem::path& path, int sample_rate, int channels,
              std::string& error);
    // The same for a file that never replaces one (a take): a link under
    // `path` is not followed, and when the name has been taken meanwhile
    // close() fails where close_as_new moves on to another name.
    bool open_new(const std::filesystem::path& path, int sample_rate, int channels, std::string& error);
    bool is_open() const { return file_.is_open(); }
    // Appends interleaved float frames, clipped to 16 bits.
    bool write(const float* interleaved, std::size_t frames);
    // Patches the sizes and renames the temporary file over the target;
    // false (temporary file removed, target untouched) when any step failed.
    bool close();
    // The same for a take that never replaces a file: a name taken since the
    // open gives way to `next_name`'s; target() is where the take went.
    bool close_as_new(const std::function<std::string()>& next_name);
    const std::string& target() const { return file_.target(); }
    // Removes the temporary file; the target stays as it was.
    void discard();

    int64_t frames_written() const { return frames_; }
    // Why the last write or close failed ("File too large", ...).
    const std::string& error() const { return file_.error(); }

private:
    bool start(const std::filesystem::path& path, int sample_rate, int channels, bool new_only, std::string& error);
    bool patch_sizes();

    ReplacingFile file_;
    bool failed_ = false;  // a write failed: close() keeps the target
    int channels_ = 2;
    int64_t frames_ = 0;
    std::vector<uint8_t> buffer_;
};

// The 44-byte header of a PCM file with `data_bytes` of samples.
std::vector<uint8_t> wav_header(int sample_rate, int channels, uint32_t data_bytes);

// "Saved NAME in FOLDER", the folder absolute: where a finished file went,
// told to the user after every take and every render from the window.
std::string saved_file_text(const std::filesystem::path& file);
// The name and the absolute folder of a file, for the user's messages.
std::string file_name_of(const std::filesystem::path& file);
std::string folder_of(const std::filesystem::path& file);

}  // namespace kadenzo::drivers

// A 16-bit PCM WAV file written as it grows: the header goes out first and its
// two sizes are patched after every write, so the file stays playable even if
// the program is killed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kadenzo::drivers {

constexpr std::size_t WAV_HEADER_SIZE = 44;

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates (or empties) the file and writes a header for no samples.
    bool open(const std::filesystem::path& path, int sample_rate, int channels,
              std::string& error);
    bool is_open() const { return fd_ >= 0; }
    // Appends interleaved float frames, clipped to 16 bits, then patches the sizes.
    bool write(const float* interleaved, std::size_t frames);
    // Patches the sizes and closes the file.
    bool close();

    int64_t frames_written() const { return frames_; }

private:
    bool patch_sizes();

    int fd_ = -1;
    int channels_ = 2;
    int64_t frames_ = 0;
    std::vector<uint8_t> buffer_;
};

// The 44-byte header of a PCM file with `data_bytes` of samples.
std::vector<uint8_t> wav_header(int sample_rate, int channels, uint32_t data_bytes);

}  // namespace kadenzo::drivers

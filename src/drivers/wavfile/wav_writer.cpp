// WAV writing with explicit little-endian fields and POSIX writes, so the
// header patch lands on disk at once, without a second buffer to flush.
#include "drivers/wavfile/wav_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

namespace kadenzo::drivers {

namespace {

// Samples are 16-bit, so a frame takes channels * 2 bytes: 4 bytes for stereo.
constexpr int BYTES_PER_SAMPLE = 2;
// The RIFF sizes are 32-bit; stop growing before they overflow.
constexpr uint64_t MAX_DATA_BYTES = 0xFFFFFFFFull - WAV_HEADER_SIZE;

// Little-endian, low byte first: 0x0102 goes out as 02 01.
void put_u16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    // Shifts of 0, 8, 16 and 24 put the four bytes low first, as put_u16 does for two.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void put_tag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// Writes at an absolute offset, leaving the file position alone; a short write goes on from where
// it stopped, EINTR is retried, and an error or a zero-byte write gives false.
bool pwrite_all(int fd, const uint8_t* data, std::size_t size, off_t offset) {
    while (size > 0) {
        ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

}  // namespace

// The header is always 44 bytes; for 48000 Hz stereo the byte rate is 48000 * 2 * 2 = 192000 and
// the block align is 4.
std::vector<uint8_t> wav_header(int sample_rate, int channels, uint32_t data_bytes) {
    std::vector<uint8_t> h;
    h.reserve(WAV_HEADER_SIZE);
    put_tag(h, "RIFF");
    // The RIFF size counts everything after its own 8 bytes: the 36 header bytes that follow, plus
    // the data.
    put_u32(h, 36 + data_bytes);
    put_tag(h, "WAVE");
    put_tag(h, "fmt ");
    put_u32(h, 16);
    put_u16(h, 1);  // PCM
    put_u16(h, static_cast<uint16_t>(channels));
    put_u32(h, static_cast<uint32_t>(sample_rate));
    put_u32(h, static_cast<uint32_t>(sample_rate * channels * BYTES_PER_SAMPLE));
    put_u16(h, static_cast<uint16_t>(channels * BYTES_PER_SAMPLE));
    put_u16(h, 16);
    put_tag(h, "data");
    put_u32(h, data_bytes);
    return h;
}

// The destructor of an unfinished recording keeps the target as it was.
WavWriter::~WavWriter() { discard(); }

namespace {
// Built step by step: g++ 12 warns falsely (-Wrestrict) about "literal" + string.
std::string write_error(const std::filesystem::path& path, const std::string& why) {
    std::string error = "can't write ";
    error += path.string();
    error += ": ";
    error += why;
    return error;
}
}  // namespace

bool WavWriter::open(const std::filesystem::path& path, int sample_rate, int channels,
                     std::string& error) {
    return start(path, sample_rate, channels, false, error);
}

bool WavWriter::open_new(const std::filesystem::path& path, int sample_rate, int channels, std::string& error) {
    return start(path, sample_rate, channels, true, error);
}

bool WavWriter::start(const std::filesystem::path& path, int sample_rate, int channels, bool new_only,
                      std::string& error) {
    // A temporary file from an earlier open is dropped first, so the counters reset here start
    // from an empty file.
    discard();
    failed_ = false;
    channels_ = channels;
    frames_ = 0;
    const auto header = wav_header(sample_rate, channels, 0);
    const bool opened = new_only ? file_.open_new(path.string()) : file_.open(path.string());
    if (!opened || !file_.write(header)) {
        error = write_error(path, file_.error());
        // A failed open or header write leaves no temporary file behind, and is_open() reads
        // false.
        discard();
        return false;
    }
    return true;
}

bool WavWriter::write(const float* interleaved, std::size_t frames) {
    if (!file_.is_open()) return false;
    std::size_t frame_bytes = static_cast<std::size_t>(channels_) * BYTES_PER_SAMPLE;
    uint64_t used = static_cast<uint64_t>(frames_) * frame_bytes;
    // Only whole frames that keep the data under MAX_DATA_BYTES are written; a call that crosses
    // the limit writes the frames that fit and still returns true, and the next call gets false
    // without setting failed_.
    frames = std::min<uint64_t>(frames, (MAX_DATA_BYTES - used) / frame_bytes);
    if (frames == 0) return false;
    std::size_t samples = frames * static_cast<std::size_t>(channels_);
    buffer_.resize(samples * BYTES_PER_SAMPLE);
    for (std::size_t i = 0; i < samples; ++i) {
        float x = std::clamp(interleaved[i], -1.0f, 1.0f);
        // Clipped to [-1, 1] and scaled by 32767, so both ends map to ±32767; 0.5 gives 16383.5,
        // which rounds to 16384.
        auto s = static_cast<int16_t>(std::lrintf(x * 32767.0f));
        buffer_[2 * i] = static_cast<uint8_t>(s & 0xFF);
        // The cast to uint16_t before the shift keeps the sign out of it: -1 is written as FF FF.
        buffer_[2 * i + 1] = static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xFF);
    }
    if (!file_.write(buffer_)) {
        // Once a write fails, close() and close_as_new() drop the file rather than keep a
        // recording with a gap.
        failed_ = true;
        return false;
    }
    // frames_ grows only after a successful write, so the sizes patched later match the bytes on
    // disk.
    frames_ += static_cast<int64_t>(frames);
    return true;
}

bool WavWriter::patch_sizes() {
    // write() caps the data at MAX_DATA_BYTES, so this product always fits in 32 bits.
    auto data_bytes = static_cast<uint32_t>(static_cast<uint64_t>(frames_) * channels_ *
                                            BYTES_PER_SAMPLE);
    std::vector<uint8_t> riff_size, data_size;
    put_u32(riff_size, 36 + data_bytes);
    put_u32(data_size, data_bytes);
    // Offsets 4 and 40 hold the RIFF size and the data size in the layout written by wav_header.
    return pwrite_all(file_.fd(), riff_size.data(), 4, 4) && pwrite_all(file_.fd(), data_size.data(), 4, 40);
}

bool WavWriter::close() {
    // Closing a writer that was never opened, or was already closed, counts as success.
    if (!file_.is_open()) return true;
    if (failed_ || !patch_sizes()) {
        discard();
        return false;
    }
    return file_.commit();
}

bool WavWriter::close_as_new(const std::function<std::string()>& next_name) {
    if (!file_.is_open()) return true;
    if (failed_ || !patch_sizes()) {
        discard();
        return false;
    }
    return file_.commit_new(next_name);
}

void WavWriter::discard() { file_.discard(); }

namespace {
std::filesystem::path absolute_file(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::path abs = std::filesystem::absolute(file, ec);
    // When absolute() fails, the path as given is used; lexically_normal then removes "." and ".."
    // parts.
    return (ec ? file : abs).lexically_normal();
}
}  // namespace

std::string file_name_of(const std::filesystem::path& file) { return absolute_file(file).filename().string(); }

std::string folder_of(const std::filesystem::path& file) { return absolute_file(file).parent_path().string(); }

std::string saved_file_text(const std::filesystem::path& file) {
    std::string text = "Saved ";
    text += file_name_of(file);
    text += " in ";
    text += folder_of(file);
    return text;
}

}  // namespace kadenzo::drivers

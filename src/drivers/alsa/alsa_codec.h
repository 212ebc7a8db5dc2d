// Between MIDI bytes and ALSA sequencer events, for the "alsa" back end:
// whole messages become events, and incoming events become bytes that
// always carry their status byte (the program's parser sees no running
// status it did not ask for).
#pragma once

#include <alsa/asoundlib.h>

#include <cstddef>
#include <cstdint>

namespace kadenzo::drivers {

class AlsaCodec {
public:
    AlsaCodec();
    ~AlsaCodec();
    AlsaCodec(const AlsaCodec&) = delete;
    AlsaCodec& operator=(const AlsaCodec&) = delete;

    bool ok() const { return encoder_ && decoder_; }
    // The event of one whole message (up to three bytes). False when the
    // bytes do not make one. Not to be called from two threads at once.
    bool encode(const uint8_t* bytes, std::size_t count, snd_seq_event_t& event);
    // The bytes of `event` into `buffer`: their number, 0 for events that
    // carry no MIDI (port announcements) or do not fit. The input thread's.
    std::size_t decode(const snd_seq_event_t& event, uint8_t* buffer, std::size_t size);

private:
    snd_midi_event_t* encoder_ = nullptr;
    snd_midi_event_t* decoder_ = nullptr;
};

}  // namespace kadenzo::drivers

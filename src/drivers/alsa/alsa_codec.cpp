// MIDI bytes to and from ALSA sequencer events, through alsa-lib's parser.
#include "drivers/alsa/alsa_codec.h"

namespace kadenzo::drivers {

AlsaCodec::AlsaCodec() {
    if (snd_midi_event_new(16, &encoder_) < 0) encoder_ = nullptr;
    if (snd_midi_event_new(16, &decoder_) < 0) decoder_ = nullptr;
    if (decoder_) snd_midi_event_no_status(decoder_, 1);
}

AlsaCodec::~AlsaCodec() {
    if (encoder_) snd_midi_event_free(encoder_);
    if (decoder_) snd_midi_event_free(decoder_);
}

bool AlsaCodec::encode(const uint8_t* bytes, std::size_t count, snd_seq_event_t& event) {
    if (!encoder_ || count == 0 || count > 3) return false;
    // Every message starts afresh: no half message of an earlier call, no
    // running status carried over.
    snd_midi_event_reset_encode(encoder_);
    snd_seq_ev_clear(&event);
    long used = snd_midi_event_encode(encoder_, bytes, static_cast<long>(count), &event);
    return used == static_cast<long>(count) && event.type != SND_SEQ_EVENT_NONE;
}

std::size_t AlsaCodec::decode(const snd_seq_event_t& event, uint8_t* buffer, std::size_t size) {
    if (!decoder_) return 0;
    snd_midi_event_reset_decode(decoder_);
    long n = snd_midi_event_decode(decoder_, buffer, static_cast<long>(size), &event);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

}  // namespace kadenzo::drivers

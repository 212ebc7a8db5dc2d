// While playback runs, the page loop shows the play position and passes on
// what the player plays in, so it is given a higher (never real-time: it
// draws) scheduling priority where the system allows it, and its own back
// at the end. The divisions themselves never wait for it.
#pragma once

namespace kadenzo {

// On the calling thread: a nice value of -10 when permitted; nothing
// otherwise. Returns whether it was raised.
bool raise_foreground_priority();
// Gives the calling thread back the nice value it had before the raise.
void restore_foreground_priority();

}  // namespace kadenzo

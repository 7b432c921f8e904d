#pragma once
// How long the show runs: the song, rendered offline through the player, up to the row at
// which the show asks to quit. For a recorder's progress report; the show never needs it.
#include <cstdint>

// Song milliseconds up to the end of the 20 ms block in which the song reaches the show's
// quit row (so at most one block past the moment the show quits); 0 when the embedded
// module does not load or never gets there. Installs the player's file operations and uses
// its one engine: call it while no song plays.
std::int32_t showLengthMs();

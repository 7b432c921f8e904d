#pragma once
// Inside the port layer: SDL events turned into queued messages. Main thread only.

namespace port::detail {

// Turns pending SDL events into queued messages for the live window.
void pumpEvents();

} // namespace port::detail

#pragma once
// The open operation the show installs for the module player: the embedded XM module as
// a read-only in-memory file (player/memoryfile.h has the other four operations).

// Ignores `source`; a new MemoryFile over the embedded module, or null when the heap is
// exhausted.
void* memoryOpen(const void* source);

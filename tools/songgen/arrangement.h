#pragma once
// The song: its patterns, order list and instruments, ready to write (writeXm).
#include "tools/xmwriter/xmwriter.h"

namespace songgen {

XmModule makeSong();

} // namespace songgen

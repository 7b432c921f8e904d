/*
 * Answers timeGetTime with the port clock's millisecond reading.
 */
#include "platform/winmm/winmm.h"

#include "platform/win32/clock.h"

DWORD WINAPI timeGetTime() { return port::clock().nowMs(); }

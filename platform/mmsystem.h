#pragma once
// winmm names the show calls: wave-out and timeGetTime.
#ifdef _WIN32
#include <windows.h>
#include <mmsystem.h>
#else
#include "platform/win32/win32types.h"
#include "platform/winmm/winmm.h"
#endif

#pragma once
// Inside the port layer: keys as the platform reports them in key messages.
#include <SDL.h>

#include "platform/win32/user32.h"

namespace port::detail {

// Bits of a key message's lParam, as the platform packs them.
constexpr LPARAM KeyRepeatCountOne = 1;
constexpr int KeyScanCodeShift = 16;
constexpr LPARAM KeyScanCodeMask = 0xFF;
constexpr LPARAM KeyContextAltBit = LPARAM(1) << 29;
constexpr LPARAM KeyPreviousDownBit = LPARAM(1) << 30;
constexpr LPARAM KeyTransitionUpBit = LPARAM(1) << 31;

// The virtual-key code of an SDL key.
UINT virtualKeyFor(SDL_Keycode key);

} // namespace port::detail

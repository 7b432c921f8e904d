/*
 * Gives the SDL names used by the port their types and values, and declares calls that nosdl.cpp
 * defines to refuse or do nothing. Window, renderer and texture are incomplete types: code can
 * hold and pass their pointers, but SDL_CreateWindow only ever returns null. Every event struct
 * begins with a Uint32 type, so the union's bare type member reads that field whichever member is
 * meant; SDL_PollEvent never fills one.
 */
#pragma once
// The web build has no SDL. The port's win32 and winmm sources name SDL for the desktop
// window, its events, message boxes and sound; here those names find a stand-in with
// neither video nor audio, so the window stays headless, no SDL event ever arrives and
// the SDL sound device never opens. The web backend (platform/web) supplies the
// picture, the keys and the sound instead. Only what those sources name is declared.
#include <cstdint>

using Uint8 = std::uint8_t;
using Uint16 = std::uint16_t;
using Uint32 = std::uint32_t;
using Sint32 = std::int32_t;
using SDL_Keycode = Sint32;
using SDL_AudioDeviceID = Uint32;
using SDL_AudioFormat = Uint16;

#define SDLCALL

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

constexpr Uint32 SDL_INIT_AUDIO = 0x10;
constexpr Uint32 SDL_INIT_VIDEO = 0x20;
constexpr int SDL_ENABLE = 1;
constexpr int SDL_DISABLE = 0;
constexpr int SDL_WINDOWPOS_CENTERED = 0x2FFF0000;
constexpr Uint32 SDL_WINDOW_FULLSCREEN_DESKTOP = 0x1001;
constexpr Uint32 SDL_WINDOW_SHOWN = 0x4;
constexpr Uint32 SDL_WINDOW_HIDDEN = 0x8;
constexpr Uint32 SDL_WINDOW_BORDERLESS = 0x10;
constexpr Uint32 SDL_WINDOW_RESIZABLE = 0x20;
constexpr Uint32 SDL_MESSAGEBOX_ERROR = 0x10;
constexpr Uint32 SDL_MESSAGEBOX_WARNING = 0x20;
constexpr Uint32 SDL_MESSAGEBOX_INFORMATION = 0x40;
constexpr SDL_AudioFormat AUDIO_S16LSB = 0x8010;
#define SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS "SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS"

// Enumerators without a value count on from the one before: SDL_KEYUP is 0x301.
enum : Uint32 { SDL_QUIT = 0x100, SDL_WINDOWEVENT = 0x200, SDL_KEYDOWN = 0x300, SDL_KEYUP, SDL_MOUSEMOTION = 0x400 };
enum : Uint8 { SDL_WINDOWEVENT_EXPOSED = 3, SDL_WINDOWEVENT_ENTER = 10, SDL_WINDOWEVENT_CLOSE = 14 };
enum : Uint16 { KMOD_ALT = 0x0300 };

// Keys with no character are this bit ORed with a number; SDLK_F1 is (1 << 30) | 58.
constexpr SDL_Keycode SDLK_SCANCODE_BIT = 1 << 30;
enum : SDL_Keycode {
  SDLK_BACKSPACE = 8, SDLK_TAB = 9, SDLK_RETURN = 13, SDLK_ESCAPE = 27, SDLK_SPACE = ' ',
  SDLK_QUOTE = '\'', SDLK_COMMA = ',', SDLK_MINUS = '-', SDLK_PERIOD = '.', SDLK_SLASH = '/',
  // Only the ends of the digit and letter runs are named.
  SDLK_0 = '0', SDLK_9 = '9', SDLK_SEMICOLON = ';', SDLK_EQUALS = '=', SDLK_LEFTBRACKET = '[',
  SDLK_BACKSLASH = '\\', SDLK_RIGHTBRACKET = ']', SDLK_BACKQUOTE = '`', SDLK_a = 'a', SDLK_z = 'z',
  SDLK_DELETE = 127,
  SDLK_CAPSLOCK = SDLK_SCANCODE_BIT | 57, SDLK_F1 = SDLK_SCANCODE_BIT | 58,
  // The unset ones count on: SDLK_SCROLLLOCK is the bit with 71, up to SDLK_PAGEUP at 75; after
  // END at 77, SDLK_PAGEDOWN is 78 and SDLK_KP_1 lands on 89.
  SDLK_PRINTSCREEN = SDLK_SCANCODE_BIT | 70, SDLK_SCROLLLOCK, SDLK_PAUSE, SDLK_INSERT, SDLK_HOME,
  SDLK_PAGEUP, SDLK_END = SDLK_SCANCODE_BIT | 77, SDLK_PAGEDOWN, SDLK_RIGHT, SDLK_LEFT, SDLK_DOWN,
  SDLK_UP, SDLK_NUMLOCKCLEAR, SDLK_KP_DIVIDE, SDLK_KP_MULTIPLY, SDLK_KP_MINUS, SDLK_KP_PLUS,
  // SDLK_KP_0 and SDLK_KP_PERIOD follow KP_9 at 98 and 99.
  SDLK_KP_ENTER, SDLK_KP_1, SDLK_KP_9 = SDLK_SCANCODE_BIT | 97, SDLK_KP_0, SDLK_KP_PERIOD,
  SDLK_APPLICATION = SDLK_SCANCODE_BIT | 101, SDLK_F13 = SDLK_SCANCODE_BIT | 104,
  // The modifier keys run from 224 for SDLK_LCTRL to 231 for SDLK_RGUI.
  SDLK_LCTRL = SDLK_SCANCODE_BIT | 224, SDLK_LSHIFT, SDLK_LALT, SDLK_LGUI, SDLK_RCTRL, SDLK_RSHIFT,
  SDLK_RALT, SDLK_RGUI,
};

struct SDL_Keysym {
  Uint32 scancode;
  SDL_Keycode sym;
  Uint16 mod;
};
struct SDL_KeyboardEvent {
  Uint32 type;
  Uint32 windowID;
  Uint8 repeat;
  SDL_Keysym keysym;
};
struct SDL_WindowEvent {
  Uint32 type;
  Uint32 windowID;
  Uint8 event;
};
struct SDL_MouseMotionEvent {
  Uint32 type;
  Uint32 windowID;
};
// Each member starts with the same Uint32 type, so reading type is valid whichever member was
// meant.
union SDL_Event {
  Uint32 type;
  SDL_KeyboardEvent key;
  SDL_WindowEvent window;
  SDL_MouseMotionEvent motion;
};
struct SDL_DisplayMode {
  int w;
  int h;
};
using SDL_AudioCallback = void (*)(void* userdata, Uint8* stream, int length);
// Callers fill this to ask for a device; SDL_OpenAudioDevice never opens one and never writes the
// have spec.
struct SDL_AudioSpec {
  int freq;
  SDL_AudioFormat format;
  Uint8 channels;
  Uint16 samples;
  SDL_AudioCallback callback;
  void* userdata;
};

// Nothing starts: video and audio stay uninitialised, windows and devices are refused.
Uint32 SDL_WasInit(Uint32 flags);
// Returns -1 for every flag, so neither video nor audio ever starts.
int SDL_InitSubSystem(Uint32 flags);
void SDL_QuitSubSystem(Uint32 flags);
bool SDL_SetHint(const char* name, const char* value);
int SDL_ShowCursor(int toggle);
void SDL_Delay(Uint32 ms);
// Always reports no event; SDL_WaitEventTimeout sleeps the whole timeout before reporting none.
int SDL_PollEvent(SDL_Event* event);
int SDL_WaitEventTimeout(SDL_Event* event, int timeout);
SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags);
void SDL_DestroyWindow(SDL_Window* window);
void SDL_ShowWindow(SDL_Window* window);
void SDL_HideWindow(SDL_Window* window);
void SDL_RaiseWindow(SDL_Window* window);
Uint32 SDL_GetWindowFlags(SDL_Window* window);
Uint32 SDL_GetWindowID(SDL_Window* window);
// Fails with -1 and leaves the mode unwritten.
int SDL_GetDesktopDisplayMode(int display, SDL_DisplayMode* mode);
void SDL_DestroyRenderer(SDL_Renderer* renderer);
void SDL_DestroyTexture(SDL_Texture* texture);
int SDL_ShowSimpleMessageBox(Uint32 flags, const char* title, const char* text, SDL_Window* window);
// Returns device id 0, meaning no device opened.
SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int capture, const SDL_AudioSpec* want,
                                      SDL_AudioSpec* have, int changes);
void SDL_PauseAudioDevice(SDL_AudioDeviceID device, int pause);
void SDL_CloseAudioDevice(SDL_AudioDeviceID device);
// Returns null, no driver.
const char* SDL_GetCurrentAudioDriver();

// The stand-in's calls (see SDL.h beside it): nothing is ever there to use.
#include <SDL.h>

#include <unistd.h>

// The error result, for calls whose success is zero or more.
constexpr int Refused = -1;

Uint32 SDL_WasInit(Uint32) { return 0; }
int SDL_InitSubSystem(Uint32) { return Refused; }
void SDL_QuitSubSystem(Uint32) {}
bool SDL_SetHint(const char*, const char*) { return false; }
// Reports the cursor as hidden.
int SDL_ShowCursor(int) { return SDL_DISABLE; }
// Really sleeps, so waits and pacing that use it still take their time.
void SDL_Delay(Uint32 ms) { usleep(ms * 1000u); }
int SDL_PollEvent(SDL_Event*) { return 0; }
// Sleeping the full timeout keeps an event loop that waits on it from spinning.
int SDL_WaitEventTimeout(SDL_Event*, int timeout) {
  SDL_Delay(static_cast<Uint32>(timeout));
  return 0;
}
// Always null, so no SDL window ever backs the port's window.
SDL_Window* SDL_CreateWindow(const char*, int, int, int, int, Uint32) { return nullptr; }
void SDL_DestroyWindow(SDL_Window*) {}
void SDL_ShowWindow(SDL_Window*) {}
void SDL_HideWindow(SDL_Window*) {}
void SDL_RaiseWindow(SDL_Window*) {}
Uint32 SDL_GetWindowFlags(SDL_Window*) { return 0; }
Uint32 SDL_GetWindowID(SDL_Window*) { return 0; }
int SDL_GetDesktopDisplayMode(int, SDL_DisplayMode*) { return Refused; }
void SDL_DestroyRenderer(SDL_Renderer*) {}
void SDL_DestroyTexture(SDL_Texture*) {}
int SDL_ShowSimpleMessageBox(Uint32, const char*, const char*, SDL_Window*) { return Refused; }
// Device id 0 is a failed open; the pause and close calls below ignore whatever id they get.
SDL_AudioDeviceID SDL_OpenAudioDevice(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int) { return 0; }
void SDL_PauseAudioDevice(SDL_AudioDeviceID, int) {}
void SDL_CloseAudioDevice(SDL_AudioDeviceID) {}
const char* SDL_GetCurrentAudioDriver() { return nullptr; }

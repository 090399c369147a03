#include "pc/host/sdl_audio.h"

#include "pc/host/runtime_library.h"

namespace pc::host {

const SdlAudio* SdlAudio::load(std::string* why_not) {
    // The run-time name that the library's Debian package installs.
    return load_once<SdlAudio>(
        "libSDL2-2.0.so.0",
        [](void* library, SdlAudio& f) {
            return find_function(library, "SDL_InitSubSystem", f.InitSubSystem) &&
                   find_function(library, "SDL_QuitSubSystem", f.QuitSubSystem) &&
                   find_function(library, "SDL_GetError", f.GetError) &&
                   find_function(library, "SDL_GetCurrentAudioDriver", f.GetCurrentAudioDriver) &&
                   find_function(library, "SDL_OpenAudioDevice", f.OpenAudioDevice) &&
                   find_function(library, "SDL_PauseAudioDevice", f.PauseAudioDevice) &&
                   find_function(library, "SDL_CloseAudioDevice", f.CloseAudioDevice);
        },
        why_not);
}

} // namespace pc::host

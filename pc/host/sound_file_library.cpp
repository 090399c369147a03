#include "pc/host/sound_file_library.h"

#include "pc/host/runtime_library.h"

namespace pc::host {

const SoundFileLibrary* SoundFileLibrary::load(std::string* why_not) {
    // The run-time name that the library's Debian package installs.
    return load_once<SoundFileLibrary>(
        "libsndfile.so.1",
        [](void* library, SoundFileLibrary& f) {
            return find_function(library, "sf_open", f.open) &&
                   find_function(library, "sf_open_fd", f.open_fd) &&
                   find_function(library, "sf_command", f.command) &&
                   find_function(library, "sf_writef_float", f.writef_float) &&
                   find_function(library, "sf_readf_float", f.readf_float) &&
                   find_function(library, "sf_close", f.close) &&
                   find_function(library, "sf_strerror", f.strerror) &&
                   find_function(library, "sf_error_number", f.error_number);
        },
        why_not);
}

} // namespace pc::host

// Libraries that korvan loads only when it needs them, by their run-time names: the sound device
// library for real-time play, the sound file library for FLAC and for reading sound files. A
// render into WAV starts without either, in a fraction of the time their loading would take.
#pragma once

#include <dlfcn.h>

#include <string>

namespace pc::host {

// The library, or nullptr with the reason.
inline void* open_library(const char* name, std::string* why_not) {
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library && why_not) {
        const char* reason = dlerror();
        *why_not = reason ? reason : std::string(name) + " cannot be loaded";
    }
    return library;
}

// Points `function` at the library's function of that name; false when it has none.
template <class F>
bool find_function(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

// The library of that name, loaded at the first call, with its functions found by `find_all`;
// every later call gives the same answer. nullptr with the reason when it is missing.
template <class Functions>
const Functions* load_once(const char* name, bool (*find_all)(void* library, Functions& functions),
                           std::string* why_not) {
    static Functions functions{};
    static std::string error;
    static const bool loaded = [&] {
        void* library = open_library(name, &error);
        if (!library) return false;
        if (find_all(library, functions)) return true;
        error = std::string(name) + " lacks functions korvan uses";
        return false;
    }();
    if (!loaded && why_not) *why_not = error;
    return loaded ? &functions : nullptr;
}

} // namespace pc::host

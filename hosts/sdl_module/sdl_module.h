#pragma once

#include <memory>
#include <string>

#include "console/host.h"

namespace kazoot {

// What the library of the SDL hosts (kazoot-sdl.so: the window and the
// sound card) hands the program that loads it. The program links no SDL
// of its own: a game in the terminal without sound never loads SDL, its
// video drivers or its sound servers' libraries.
//
// Both sides are built together from one tree; `build` names the build, so
// a library left over from another version is refused rather than called.
struct SdlModule {
    const char* build;
    // The window host (see WindowHost), with the options the environment
    // asks for. Throws std::runtime_error when there is no display to draw on.
    std::unique_ptr<Host> (*openWindow)(HostServices services);
    // Tones and the bell on the sound card (see SoundOutput).
    std::unique_ptr<ToneOutput> (*openSound)();
    // The reason the game stopped, in a message box (see showStopReason).
    void (*showStopReason)(const std::string& reason);
};

// The library's one exported entry, by this name.
inline constexpr const char* kSdlModuleEntry = "kazoot_sdl_module";
using SdlModuleEntry = const SdlModule* (*)();

}  // namespace kazoot

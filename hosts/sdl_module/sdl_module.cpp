// The library of the SDL hosts, loaded by the program when a window opens
// or the first tone sounds (sdl_loader.h).

#include "hosts/sdl_module/sdl_module.h"

#include "hosts/sound/sound.h"
#include "hosts/window/window_host.h"

namespace {

std::unique_ptr<kazoot::Host> openWindow(kazoot::HostServices services) {
    return std::make_unique<kazoot::WindowHost>(services, kazoot::windowOptionsFromEnvironment());
}

std::unique_ptr<kazoot::ToneOutput> openSound() { return std::make_unique<kazoot::SoundOutput>(); }

constexpr kazoot::SdlModule kModule{KAZOOT_SDL_MODULE_BUILD, openWindow, openSound, kazoot::showStopReason};

}  // namespace

extern "C" __attribute__((visibility("default"))) const kazoot::SdlModule* kazoot_sdl_module() { return &kModule; }

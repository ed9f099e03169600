#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/host.h"
#include "hosts/sdl_module/sdl_module.h"

namespace kazoot {

// Loads the library of the SDL hosts the first time it is asked for: from
// beside the program (a build tree) or else from the folder it was
// installed to, never from a path the environment names. Once loaded it
// stays loaded to the program's end, as the objects it made may live that
// long.
class SdlLoader {
public:
    // The library's entries, or nullptr when it cannot be loaded; failure() says why.
    const SdlModule* module();
    // Why the library could not be loaded; empty while it could, or was never asked for.
    const std::string& failure() const { return failure_; }

private:
    bool tried_ = false;
    const SdlModule* module_ = nullptr;
    std::string failure_;
};

// Tones on the sound card, with the library loaded and the card's output
// made only when the first tone or bell comes. Without the library there
// is no sound, as without a card: the bell is then the host's own.
class OnDemandSound : public ToneOutput {
public:
    explicit OnDemandSound(SdlLoader& loader) : loader_(loader) {}

    void startTone(double frequencyHz, double seconds) override;
    void silence() override;
    bool bell() override;

private:
    ToneOutput* output();

    SdlLoader& loader_;
    bool tried_ = false;
    std::unique_ptr<ToneOutput> output_;
};

// The window host, from the library. Throws std::runtime_error when the
// library cannot be loaded or there is no display.
std::unique_ptr<Host> openWindowHost(SdlLoader& loader, HostServices services);

}  // namespace kazoot

#pragma once

#include <memory>

#include "console/host.h"

namespace kazoot {

// Square-wave tones and the bell through the sound card, for the hosts that
// have one. Tones sound a few hundredths of a second after they are queued, so
// that one the console starts a little late still follows the one before it
// without a gap.
//
// The sound card is opened only when the first tone is queued, and closed
// again after a second of silence: a game that plays no tone never starts
// SDL's audio at all, and a silent one keeps no audio thread waking. Opening
// and closing happen on a thread of the output's own, so neither a slow card
// nor a card that fails to open holds the caller. Nothing is ever printed:
// while SDL's audio is up, the process's standard error points at /dev/null,
// since the sound libraries (ALSA, PulseAudio) write their complaints there,
// which is the game's screen; it comes back before the destructor returns.
//
// A host that also uses SDL (for a window) may use this beside it: only the
// audio subsystem is initialised and quit here, by reference count. Destroy
// the SoundOutput before calling SDL_Quit.
class SoundOutput : public ToneOutput {
public:
    // How long the card stays open after the last sound has ended.
    static constexpr double kDefaultCloseAfterSeconds = 1.0;

    explicit SoundOutput(double closeAfterSeconds = kDefaultCloseAfterSeconds);
    ~SoundOutput() override;

    // Whether tones reach a sound card. Until the card has been tried, this
    // tries it (the card then closes again after the usual silence) and
    // waits a moment for the outcome.
    bool available();
    // Samples a second of the sound as rendered (the card converts if it plays another rate).
    int sampleRate() const;
    // Queue a tone right after what is still sounding; returns at once.
    void startTone(double frequencyHz, double seconds) override;
    // Stop at once and drop what is queued.
    void silence() override;
    // Sound the bell; false when there is no sound card (the host then rings
    // its own). The first call may wait a moment for the card.
    bool bell() override;

private:
    struct Worker;
    // Start the card's thread if it is not running yet.
    Worker& worker();

    double closeAfterSeconds_;
    std::unique_ptr<Worker> worker_;
};

// No sound at all, for a player who asked for silence: the sound card is
// never opened, and the bell is the host's own (a terminal's BEL).
class MutedTones : public ToneOutput {
public:
    void startTone(double, double) override {}
    void silence() override {}
    bool bell() override { return false; }
};

}  // namespace kazoot

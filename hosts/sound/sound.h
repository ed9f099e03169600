#pragma once

#include <memory>

namespace kazoot {

// Square-wave tones and the bell through the sound card, for the terminal
// host. Tones sound a few hundredths of a second after they are queued, so
// that one the console starts a little late still follows the one before it
// without a gap. Without a sound device every call does nothing and
// available() is false; nothing is ever printed.
class SoundOutput {
public:
    SoundOutput();
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // Whether a sound device is open.
    bool available() const;
    // Samples a second the device plays (0 without a device).
    int sampleRate() const;
    // Queue a tone right after what is still sounding; returns at once.
    void tone(double frequencyHz, double seconds);
    // Stop at once and drop what is queued.
    void silence();
    // Sound the bell; false when there is no device (the caller then rings
    // the terminal's bell).
    bool bell();

private:
    struct Device;
    std::unique_ptr<Device> device_;
};

}  // namespace kazoot

#include "hosts/sound/sound.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "console/host.h"
#include "hosts/sound/sound_wave.h"

namespace kazoot {

namespace {

constexpr int kWantedRate = 48000;         // samples a second; SDL converts if the card wants another
constexpr Uint16 kCallbackSamples = 512;   // about 11 ms a buffer at 48 kHz
constexpr double kMinLeadSeconds = 0.03;   // covers a tone the console starts a little late
constexpr double kMaxQueuedSeconds = 1.0;  // the sound has fallen this far behind the game: start afresh
constexpr auto kCloseFadeLimit = std::chrono::milliseconds(100);  // longest wait for the last fade on closing

// ALSA's error reports go to standard error, which is the game's screen.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// SDL's log lines would land on the screen too.
void quietSdl(void*, int, SDL_LogPriority, const char*) {}

}  // namespace

struct SoundOutput::Device {
    SDL_AudioDeviceID id = 0;
    ToneQueue queue;

    explicit Device(int sampleRate, double leadSeconds) : queue(sampleRate, leadSeconds, kMaxQueuedSeconds) {}
    ~Device() {
        if (id != 0) SDL_CloseAudioDevice(id);
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // SDL's audio thread asks for the next buffer (with the device locked).
    static void fill(void* self, Uint8* stream, int bytes) {
        auto* samples = reinterpret_cast<std::int16_t*>(stream);
        static_cast<Device*>(self)->queue.render({samples, static_cast<std::size_t>(bytes) / sizeof(std::int16_t)});
    }
};

// Open the sound card quietly; without one, stay silent.
SoundOutput::SoundOutput() {
    snd_lib_error_set_handler(quietAlsa);
    SDL_LogSetOutputFunction(quietSdl, nullptr);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the game handles its own signals
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Kazoot");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;

    SDL_AudioSpec wanted{};
    wanted.freq = kWantedRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kCallbackSamples;
    wanted.callback = &Device::fill;
    auto device = std::make_unique<Device>(kWantedRate, kMinLeadSeconds);
    wanted.userdata = device.get();
    SDL_AudioSpec obtained{};
    device->id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device->id == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // The device opens paused, so the queue can still be set up for the rate
    // the card gave us before the first buffer is asked for.
    const double callbackSeconds = static_cast<double>(obtained.samples) / obtained.freq;
    device->queue = ToneQueue(obtained.freq, std::max(kMinLeadSeconds, 2.0 * callbackSeconds), kMaxQueuedSeconds);
    SDL_PauseAudioDevice(device->id, 0);
    device_ = std::move(device);
}

// Let a fade still sounding finish, then close the card.
SoundOutput::~SoundOutput() {
    if (!device_) return;
    silence();
    const auto deadline = std::chrono::steady_clock::now() + kCloseFadeLimit;
    for (;;) {
        SDL_LockAudioDevice(device_->id);
        const bool idle = device_->queue.idle();
        SDL_UnlockAudioDevice(device_->id);
        if (idle || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    device_.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SoundOutput::available() const { return device_ != nullptr; }

int SoundOutput::sampleRate() const { return device_ ? device_->queue.sampleRate() : 0; }

// Queue a tone right after what is still sounding.
void SoundOutput::tone(double frequencyHz, double seconds) {
    if (!device_) return;
    SDL_LockAudioDevice(device_->id);
    device_->queue.add(frequencyHz, seconds);
    SDL_UnlockAudioDevice(device_->id);
}

// Stop at once (a fade of a couple of milliseconds) and drop what is queued.
void SoundOutput::silence() {
    if (!device_) return;
    SDL_LockAudioDevice(device_->id);
    device_->queue.fadeOut();
    SDL_UnlockAudioDevice(device_->id);
}

// The PC's bell, after whatever is queued; false when there is no card.
bool SoundOutput::bell() {
    if (!device_) return false;
    tone(kBellFrequencyHz, kBellSeconds);
    return true;
}

}  // namespace kazoot

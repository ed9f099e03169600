#include "hosts/sound/sound.h"

#include <SDL.h>
#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "console/file_descriptor.h"
#include "console/host.h"
#include "hosts/sound/sound_wave.h"

namespace kazoot {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kSampleRate = 48000;        // samples a second; SDL converts if the card wants another
constexpr Uint16 kCallbackSamples = 512;  // about 11 ms a buffer at 48 kHz
// Covers a tone the console starts a little late, and two of SDL's buffers.
constexpr double kLeadSeconds = std::max(0.03, 2.0 * kCallbackSamples / kSampleRate);
constexpr double kMaxQueuedSeconds = 1.0;  // the sound has fallen this far behind the game: start afresh
constexpr auto kCloseFadeLimit = std::chrono::milliseconds(100);  // longest wait for the last fade on closing
// How long the first bell, or available(), waits to learn whether the card
// opens (a card that is there opens within a few tens of milliseconds).
constexpr auto kOutcomeWait = std::chrono::milliseconds(500);

// ALSA's error reports go to standard error, which is the game's screen.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// SDL's log lines would land on the screen too.
void quietSdl(void*, int, SDL_LogPriority, const char*) {}

// Points the process's standard error at /dev/null while it lives, so that
// what a sound library writes there never reaches the terminal.
class StandardErrorAside {
public:
    StandardErrorAside() : saved_(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1)) {
        const FileDescriptor null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
        if (saved_.isOpen() && null.isOpen() && ::dup2(null.get(), STDERR_FILENO) == STDERR_FILENO) {
            aside_ = true;
        } else {
            saved_.close();
        }
    }
    StandardErrorAside(const StandardErrorAside&) = delete;
    StandardErrorAside& operator=(const StandardErrorAside&) = delete;
    ~StandardErrorAside() {
        if (!aside_) return;
        ::dup2(saved_.get(), STDERR_FILENO);
    }

    // Whether standard error is set aside (if not, the libraries must not be started).
    bool aside() const { return aside_; }

private:
    FileDescriptor saved_;  // standard error as it was
    bool aside_ = false;
};

// Seconds as the steady clock's duration.
SteadyClock::duration toDuration(double seconds) {
    return std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

// The card's own thread and what it shares with the game and SDL's audio
// thread. Every SDL call is made on the card's thread, never with `mutex`
// held, since SDL's audio thread takes `mutex` in fill().
struct SoundOutput::Worker {
    enum class Card {
        untried,  // never opened
        closed,   // opened before, closed after a silence
        opening,  // being opened (or closed and opened again)
        open,
        failed,  // could not be opened: the output stays silent
    };

    std::mutex mutex;
    std::condition_variable wake;     // the card's thread has something to do
    std::condition_variable settled;  // the card opened or failed
    ToneQueue queue{kSampleRate, kLeadSeconds, kMaxQueuedSeconds};
    Card card = Card::untried;
    bool tryCard = false;                 // open the card though nothing is queued
    bool everOpen = false;                // the card has opened at least once
    bool quit = false;                    // the output is going: close and end
    SteadyClock::time_point lastSoundAt;  // the last time something sounded or was queued
    SteadyClock::duration closeAfter;
    std::thread thread;

    explicit Worker(double closeAfterSeconds) : closeAfter(toDuration(closeAfterSeconds)) {
        thread = std::thread([this] { run(); });
    }
    ~Worker() {
        {
            const std::lock_guard lock(mutex);
            quit = true;
        }
        wake.notify_all();
        thread.join();
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // SDL's audio thread asks for the next buffer.
    static void fill(void* self, Uint8* stream, int bytes) {
        auto& worker = *static_cast<Worker*>(self);
        auto* samples = reinterpret_cast<std::int16_t*>(stream);
        const std::lock_guard lock(worker.mutex);
        if (!worker.queue.idle()) worker.lastSoundAt = SteadyClock::now();
        worker.queue.render({samples, static_cast<std::size_t>(bytes) / sizeof(std::int16_t)});
    }

    // Whether the card is, or is being, asked for.
    bool cardWanted() const { return tryCard || !queue.idle(); }

    // Ask for the card (with `mutex` held); the card's thread opens it.
    void wantCard() {
        if (card == Card::closed || card == Card::untried) wake.notify_all();
    }

    // Wait (with `lock` held) until the card has opened once or failed to,
    // asking for it if nothing has yet; whether it works.
    bool cardWorks(std::unique_lock<std::mutex>& lock) {
        if (!everOpen && card != Card::failed) {
            tryCard = true;
            wantCard();
            settled.wait_for(lock, kOutcomeWait, [this] { return everOpen || card == Card::failed; });
        }
        return everOpen && card != Card::failed;
    }

    // The card's thread: open the card when sound is wanted, close it after
    // a silence, and end when the output goes.
    void run() {
        std::unique_lock lock(mutex);
        while (!quit) {
            if (card == Card::failed || !cardWanted()) {
                wake.wait(lock, [this] { return quit || (card != Card::failed && cardWanted()); });
                continue;
            }
            card = Card::opening;
            tryCard = false;
            lock.unlock();
            playUntilSilent(lock);
        }
        lock.unlock();
        SDL_TLSCleanup();  // SDL's per-thread data (its error text) goes with this thread
    }

    // Open the card, keep it open until a silence of `closeAfter` (or the
    // output goes), and close it. Called without `mutex`; returns with it held.
    void playUntilSilent(std::unique_lock<std::mutex>& lock) {
        const StandardErrorAside errorsAside;
        // Quit only what was started here: quitting audio once too often
        // would also quit the events a window host relies on.
        const bool audioUp = errorsAside.aside() && startAudio();
        const SDL_AudioDeviceID device = audioUp ? openCard() : 0;
        lock.lock();
        if (device == 0) {
            card = Card::failed;
            queue = ToneQueue(kSampleRate, kLeadSeconds, kMaxQueuedSeconds);
            settled.notify_all();
            lock.unlock();
            if (audioUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);  // slow (it joins SDL's device watcher): off the game's way
            lock.lock();
            return;
        }
        card = Card::open;
        everOpen = true;
        lastSoundAt = SteadyClock::now();
        settled.notify_all();
        lock.unlock();
        SDL_PauseAudioDevice(device, 0);
        lock.lock();
        while (!quit) {
            if (queue.idle() && SteadyClock::now() - lastSoundAt >= closeAfter) break;
            // Nothing can end the silence sooner than what is queued runs out.
            const double queuedSeconds = static_cast<double>(queue.queuedSamples()) / kSampleRate;
            const auto silentFrom = queue.idle() ? lastSoundAt : SteadyClock::now() + toDuration(queuedSeconds);
            wake.wait_until(lock, silentFrom + closeAfter);
        }
        card = Card::closed;
        lock.unlock();
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        lock.lock();
        // A tone queued while the card was closing opens it again.
    }

    // Start SDL's audio, quietly; false if it would not start.
    static bool startAudio() {
        snd_lib_error_set_handler(quietAlsa);
        SDL_LogSetOutputFunction(quietSdl, nullptr);
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the game handles its own signals
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Kazoot");
        return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }

    // Open the card, playing silence until unpaused; 0 without one.
    SDL_AudioDeviceID openCard() {
        SDL_AudioSpec wanted{};
        wanted.freq = kSampleRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = kCallbackSamples;
        wanted.callback = &Worker::fill;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        // No changes allowed: SDL converts, so tones queued before the card
        // opened are already at the right rate.
        return SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    }
};

SoundOutput::SoundOutput(double closeAfterSeconds) : closeAfterSeconds_(closeAfterSeconds) {}

// Let a fade still sounding finish, then close the card.
SoundOutput::~SoundOutput() {
    if (!worker_) return;
    silence();
    const auto deadline = SteadyClock::now() + kCloseFadeLimit;
    std::unique_lock lock(worker_->mutex);
    while (worker_->card == Worker::Card::open && !worker_->queue.idle() && SteadyClock::now() < deadline) {
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.lock();
    }
    lock.unlock();
    worker_.reset();
}

SoundOutput::Worker& SoundOutput::worker() {
    if (!worker_) worker_ = std::make_unique<Worker>(closeAfterSeconds_);
    return *worker_;
}

bool SoundOutput::available() {
    Worker& card = worker();
    std::unique_lock lock(card.mutex);
    return card.cardWorks(lock);
}

int SoundOutput::sampleRate() const { return kSampleRate; }

// Queue a tone right after what is still sounding; the card opens for it.
void SoundOutput::startTone(double frequencyHz, double seconds) {
    Worker& card = worker();
    const std::lock_guard lock(card.mutex);
    if (card.card == Worker::Card::failed) return;
    card.queue.add(frequencyHz, seconds);
    card.lastSoundAt = SteadyClock::now();
    card.wantCard();
}

// Stop at once (a fade of a couple of milliseconds) and drop what is queued.
void SoundOutput::silence() {
    if (!worker_) return;
    const std::lock_guard lock(worker_->mutex);
    worker_->queue.fadeOut();
    worker_->wake.notify_all();
}

// The PC's bell, after whatever is queued; false when there is no card.
bool SoundOutput::bell() {
    Worker& card = worker();
    std::unique_lock lock(card.mutex);
    if (!card.cardWorks(lock)) return false;
    card.queue.add(kBellFrequencyHz, kBellSeconds);
    card.lastSoundAt = SteadyClock::now();
    card.wantCard();
    return true;
}

}  // namespace kazoot

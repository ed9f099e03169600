/*
 * Runs SoundOutput on real SDL audio drivers, picked through environment variables: "disk" writes
 * the samples to a file, and "alsa" with a made-up device fails to open. The variables belong to
 * the whole process, so each test sets them before it creates its SoundOutput and unsets them at
 * the end. Results are observed from outside the class: text on standard error, the process's
 * thread names, its signal handlers, and the written samples as measured by sox. It relies on
 * Linux for /proc and gettid.
 */
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/sound/sound.h"

namespace kazoot {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kTick = 1.0 / 18.2;  // the PC timer's clock tick

// A fresh folder for one test's files, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "kazoot-sound-XXXXXX").string();
        // mkdtemp writes the real name over the X's in place, so pattern is a usable path only
        // after success. On failure path_ stays empty, which tests can check.
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchFolder() {
        // The overload with an error code reports a failed removal instead of throwing out of the
        // destructor.
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    // A copy would own the same folder, and the first of the two to go would delete it under the
    // other.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Everything written to standard error while `body` runs.
template <typename Body>
std::string standardErrorOf(const fs::path& capture, Body body) {
    // Text buffered earlier has to leave before the switch, or it would land in the capture. The
    // flush after the body does the reverse for the body's own text.
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int file = open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Replacing the descriptor itself, rather than the C++ stream, also catches what C libraries
    // and other threads write to standard error.
    dup2(file, STDERR_FILENO);
    close(file);
    body();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::ifstream in(capture);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a shell command prints, standard error included.
std::string outputOf(const std::string& command) {
    std::string output;
    // sox prints its stat report to standard error, hence the redirection. If the pipe cannot be
    // opened the result is empty, which both parsers below turn into -1.
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// The strongest frequency of the spectrum sox's `stat -freq` prints.
double peakFrequency(const std::string& soxOutput) {
    std::istringstream lines(soxOutput);
    double best = -1.0;
    double bestPower = -1.0;
    for (std::string line; std::getline(lines, line);) {
        double frequency = 0.0;
        double power = 0.0;
        // Only lines that begin with two numbers count, so the worded lines of the report are
        // skipped. Between equal powers the first frequency stays.
        if (std::sscanf(line.c_str(), "%lf %lf", &frequency, &power) == 2 && power > bestPower) {
            best = frequency;
            bestPower = power;
        }
    }
    return best;
}

// The number after `label` in sox's `stat` report, or -1.
double statValue(const std::string& soxOutput, const std::string& label) {
    const auto at = soxOutput.find(label);
    if (at == std::string::npos) return -1.0;
    // atof skips the blanks in front of the number, so the label has to include everything up to
    // and including the colon.
    return std::atof(soxOutput.c_str() + at + label.size());
}

TEST(SoundDevice, NoDeviceStaysSilentAndPrintsNothing) {
    struct Case {
        const char* name;
        const char* driver;  // nullptr: SDL's own order of drivers
        bool surelyMissing;
    };
    const Case cases[] = {
        {"ALSA with a device that does not exist", "alsa", true},
        {"whatever this machine has", nullptr, false},
    };
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.driver) {
            setenv("SDL_AUDIODRIVER", c.driver, 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
        setenv("AUDIODEV", "kazoot-no-such-device", 1);
        // Both start as true, so the checks for false below can only pass if the calls really
        // answered false.
        bool available = true;
        bool bellRang = true;
        const std::string printed = standardErrorOf(scratch.path() / "stderr.txt", [&] {
            // The object is created and destroyed inside the capture, so messages from opening and
            // closing the device are caught too. If a card is found, nothing is played on it.
            SoundOutput sound;
            available = sound.available();
            if (!available) {
                bellRang = sound.bell();
                sound.startTone(1000, kTick);
                sound.silence();
            }
        });
        EXPECT_EQ(printed, "") << "would land on the game's screen";
        // For the machine's own setup either answer is right, so only the silence on standard
        // error is checked there.
        if (c.surelyMissing) {
            EXPECT_FALSE(available);
            EXPECT_FALSE(bellRang) << "the caller must ring the terminal's bell instead";
        }
    }
    unsetenv("AUDIODEV");
    unsetenv("SDL_AUDIODRIVER");
}

// The names of this process's threads other than the calling one.
std::vector<std::string> otherThreads() {
    std::vector<std::string> names;
    const std::string self = std::to_string(gettid());
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        // Linux names each entry here after a thread's id, so the calling thread is recognised by
        // its own.
        if (task.path().filename() == self) continue;
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    return names;
}

// Whether `holds` comes true within five seconds, looking every few milliseconds.
template <typename Condition>
bool comesTrue(Condition holds) {
    // The steady clock does not jump when the system time is set. The condition is tested before
    // the deadline, so it is looked at once at the least.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!holds()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Whether SDL's audio is running: its thread that feeds the card.
bool sdlAudioRuns() {
    for (const std::string& name : otherThreads()) {
        // Only the start of the name is compared, so a suffix after it makes no difference.
        if (name.rfind("SDLAudio", 0) == 0) return true;
    }
    return false;
}

TEST(SoundDevice, CardOpensAtTheFirstToneAndClosesAfterASilence) {
    ScratchFolder scratch;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (scratch.path() / "audio.raw").c_str(), 1);
    {
        const std::vector<std::string> before = otherThreads();
        // The card is to close after 0.2 seconds of silence, short enough for the test to wait for
        // it twice.
        SoundOutput sound(0.2);
        sound.silence();
        EXPECT_EQ(otherThreads(), before) << "nothing runs before the first tone";

        // The second run shows that a card closed after a silence opens again for the next tone.
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE("run of tones " + std::to_string(run));
            // Taken before the first tone, so that the time spent opening the card and polling can
            // only lengthen the measure. That is why only a lower bound is checked: two ticks and
            // the silence, about 0.11 + 0.2 = 0.31 seconds.
            const auto queued = Clock::now();
            sound.startTone(1000, kTick);
            sound.startTone(1300, kTick);
            ASSERT_TRUE(comesTrue(sdlAudioRuns)) << "the card did not open";
            ASSERT_TRUE(comesTrue([] { return !sdlAudioRuns(); })) << "the card stayed open";
            const double openSeconds = std::chrono::duration<double>(Clock::now() - queued).count();
            EXPECT_GE(openSeconds, 2 * kTick + 0.2) << "closed before the tones and the silence were over";
        }
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
}

TEST(SoundDevice, OpeningTheCardNeverHoldsTheGame) {
    struct Case {
        const char* name;
        const char* driver;
        bool opens;
    };
    const Case cases[] = {
        {"a card that opens", "disk", true},
        {"ALSA with a device that does not exist", "alsa", false},
    };
    ScratchFolder scratch;
    setenv("SDL_DISKAUDIOFILE", (scratch.path() / "audio.raw").c_str(), 1);
    setenv("AUDIODEV", "kazoot-no-such-device", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        SoundOutput sound;
        // The clock starts after the constructor and is read before bell() and available(), so the
        // limit of 20 ms, well under one tick of about 55 ms, covers the two startTone calls
        // alone.
        const auto start = Clock::now();
        sound.startTone(1000, kTick);
        sound.startTone(1300, kTick);
        const double toneSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_LT(toneSeconds, 0.02) << "the tones waited for the card";
        // The tones returned without waiting, but this answer must already tell whether the card
        // opened.
        EXPECT_EQ(sound.bell(), c.opens);
        EXPECT_EQ(sound.available(), c.opens);
    }
    unsetenv("AUDIODEV");
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
}

// PulseAudio's client writes "Failed to create secure directory" to standard
// error when HOME cannot take its folder; for the game that is the screen. In
// a child process, as a user who cannot write there, nothing the sound
// libraries say may come out, and standard error is back for the game's own
// last words once the output is gone.
TEST(SoundDevice, SoundLibrariesNeverWriteToStandardError) {
    int captured[2];
    ASSERT_EQ(pipe(captured), 0);
    // Giving up the user id and changing the environment would spoil the tests that follow, so
    // both happen in a child process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(captured[1], STDERR_FILENO);
        close(captured[0]);
        close(captured[1]);
        for (const char* name :
             {"SDL_AUDIODRIVER", "AUDIODEV", "XDG_RUNTIME_DIR", "PULSE_RUNTIME_PATH", "PULSE_SERVER"}) {
            unsetenv(name);
        }
        setenv("HOME", "/nonexistent/kazoot", 1);
        constexpr uid_t kNobody = 65534;
        // Groups and group id go before the user id, because without root's rights they could no
        // longer be changed. An ordinary user skips all of this. Exit status 3 tells a failure
        // here apart from 4, a failed last write.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
                               setresuid(kNobody, kNobody, kNobody) != 0)) {
            // _exit leaves without running the exit handlers or flushing the buffers inherited
            // from the test program.
            _exit(3);
        }
        {
            // The inner block destroys the output before the last words are written, since they
            // must reach the pipe through a restored standard error.
            SoundOutput sound;
            sound.available();
            sound.startTone(1000, kTick);
            sound.bell();
        }
        const char last[] = "Kazoot was interrupted (Ctrl+C).\n";
        const bool written = write(STDERR_FILENO, last, sizeof last - 1) == static_cast<ssize_t>(sizeof last - 1);
        _exit(written ? 0 : 4);
    }
    // As long as the parent holds a writing end, read would never report the end of the pipe and
    // the loop below would hang.
    close(captured[1]);
    std::string printed;
    char buffer[4096];
    // The pipe is emptied before waiting for the child: a child blocked on a full pipe would never
    // exit.
    for (ssize_t n; (n = read(captured[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, static_cast<std::size_t>(n));
    close(captured[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    EXPECT_EQ(printed, "Kazoot was interrupted (Ctrl+C).\n");
}

TEST(SoundDevice, OpeningTheDeviceLeavesTheGamesSignalHandling) {
    ScratchFolder scratch;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (scratch.path() / "audio.raw").c_str(), 1);
    struct sigaction interruptBefore {
    }, terminateBefore{}, interruptAfter{}, terminateAfter{};
    // With no new action given, sigaction only reports the current one, so the test itself changes
    // nothing.
    sigaction(SIGINT, nullptr, &interruptBefore);
    sigaction(SIGTERM, nullptr, &terminateBefore);
    {
        SoundOutput sound;
        // Without an open device the comparison would prove nothing, so the test stops here. The
        // handlers are read again while the output still exists.
        ASSERT_TRUE(sound.available());
        sigaction(SIGINT, nullptr, &interruptAfter);
        sigaction(SIGTERM, nullptr, &terminateAfter);
    }
    EXPECT_EQ(interruptAfter.sa_handler, interruptBefore.sa_handler);
    EXPECT_EQ(terminateAfter.sa_handler, terminateBefore.sa_handler);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
}

TEST(SoundDevice, RollComesOutAsFiveTonesOfATickEach) {
    if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed (scripts/setup)";
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const fs::path file = scratch.path() / "audio.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);

    const double roll[] = {1000, 1300, 1600, 1900, 2100};
    // Kept outside the block because sox needs the rate after the output is gone and the file is
    // finished.
    int rate = 0;
    {
        SoundOutput sound;
        ASSERT_TRUE(sound.available());
        rate = sound.sampleRate();
        // Each tone is handed over while the one before it still sounds, as
        // the console does; half a tick ahead rather than the console's
        // sixteenth, so a test machine that is slow to wake this thread
        // cannot open a gap between them.
        const auto start = Clock::now();
        const auto at = [&](double seconds) {
            return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        };
        for (int k = 0; k < 5; ++k) {
            // Tone k is handed over at k - 0.5 ticks: the second after about 27 ms, the fifth
            // after about 192 ms.
            if (k > 0) std::this_thread::sleep_until(at(k * kTick - kTick / 2));
            sound.startTone(roll[k], kTick);
        }
        // The disk driver writes at the pace of a real card.
        std::this_thread::sleep_until(at(5 * kTick + 0.3));
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_GT(rate, 0);
    ASSERT_TRUE(fs::exists(file));

    // Raw samples carry no header, so rate, sample format, channel count and byte order must all
    // be stated. The -n discards the audio, leaving only the report.
    const std::string input = "sox -t raw -r " + std::to_string(rate) + " -e signed -b 16 -c 1 " +
                              (std::endian::native == std::endian::little ? "-L " : "-B ") + file.string() + " -n ";
    const std::string trimSilence = "silence 1 0 0.1% ";  // from the first sound to the last
    // The silence effect trims only the front, so the sound is reversed, trimmed again and turned
    // back. Five ticks are about 0.2747 seconds; a gap between two tones would remain and make the
    // length too great.
    const std::string length = outputOf(input + trimSilence + "reverse " + trimSilence + "reverse stat");
    EXPECT_NEAR(statValue(length, "Length (seconds):"), 5 * kTick, 0.002) << length;

    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(roll[k]);
        // The middle of each tick, away from the joints.
        char trim[64];
        // The leading silence is trimmed first, so offsets count from the first sound. For k = 1
        // the cut starts at 1.2 ticks, about 0.0659 seconds, and lasts about 0.033.
        std::snprintf(trim, sizeof trim, "trim %.4f %.4f ", (k + 0.2) * kTick, 0.6 * kTick);
        const std::string spectrum = outputOf(input + trimSilence + trim + "stat -freq");
        // Two percent is at most 42 Hz, while the tones lie at least 200 Hz apart, so one cannot
        // pass for its neighbour.
        EXPECT_NEAR(peakFrequency(spectrum), roll[k], roll[k] * 0.02);
    }
}

}  // namespace
}  // namespace kazoot

#include "hosts/spooler/spooler.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "console/file_descriptor.h"
#include "console/utf8.h"

extern char** environ;

namespace kazoot {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t kErrorKeepBytes = 4096;   // enough of the spooler's complaint for its first line
constexpr std::size_t kDetailLineLength = 200;  // what of that line the report repeats, in characters
constexpr const char* kDefaultPath = "/usr/local/bin:/usr/bin:/bin";  // when PATH is unset
// How often a wait asks whether the game must stop, for stop requests that
// come as events rather than signals (a window closed).
constexpr auto kStopCheckInterval = std::chrono::milliseconds(100);
// How long a spooler sent SIGTERM has to go before SIGKILL follows.
constexpr auto kTerminateGrace = std::chrono::seconds(1);

// The spoolers tried, in order.
constexpr std::initializer_list<const char*> kSpoolerNames = {"lp", "lpr"};

// The signals that end the game: the game's handlers of these must be able to
// run while the spooler is waited for.
constexpr std::initializer_list<int> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

// Ctrl+\ (SIGQUIT) arrived while a job was out: noted by the job's own
// handler, so the spooler is ended before the game acts on the signal.
volatile std::sig_atomic_t quitDuringJob = 0;
void noteQuit(int) { quitDuringJob = 1; }

// Full path of the first executable file called `name` in PATH's folders, or "".
std::string findOnPath(std::string_view name) {
    const char* path = std::getenv("PATH");
    const std::string_view folders = path != nullptr ? path : kDefaultPath;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = folders.find(':', start);
        std::string folder(folders.substr(start, end == std::string_view::npos ? end : end - start));
        if (folder.empty()) folder.push_back('.');  // an empty entry is the working folder
        const std::string candidate = folder + "/" + std::string(name);
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (end == std::string_view::npos) return {};
        start = end + 1;
    }
}

// The last part of a path: the name the spooler is known by.
std::string programName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether a character beyond ASCII shows as itself: not one of the C1
// controls, nor one of the invisible marks that reorder or hide text.
bool printableBeyondAscii(char32_t point) {
    if (point < 0xA0) return false;                        // C1 controls
    if (point >= 0x200B && point <= 0x200F) return false;  // zero-width marks, direction marks
    if (point >= 0x2028 && point <= 0x202E) return false;  // line and paragraph separators, embeddings
    if (point >= 0x2060 && point <= 0x206F) return false;  // invisible operators, isolates
    if (point == 0xFEFF || (point >= 0xFFF9 && point <= 0xFFFB)) return false;
    return true;
}

// The first line of what the spooler wrote to its error output, made safe to
// show on a terminal: printable ASCII and well-formed UTF-8 of printable
// characters stay, anything else becomes one '?' a byte, and a long line is cut.
std::string firstLine(std::string_view text) {
    std::string line;
    std::size_t characters = 0;
    std::size_t at = 0;
    while (at < text.size() && characters < kDetailLineLength) {
        const auto code = static_cast<unsigned char>(text[at]);
        if (code == '\n' || code == '\r') {
            ++at;
            if (line.empty()) continue;
            break;
        }
        const std::size_t length = code < 0x80 ? 0 : utf8Length(code);
        const std::optional<char32_t> point =
            length > 0 && at + length <= text.size() ? utf8Decode(text.substr(at, length)) : std::nullopt;
        if (point && printableBeyondAscii(*point)) {
            line.append(text.substr(at, length));
            at += length;
        } else {
            line += (code < 32 || code >= 127) ? '?' : static_cast<char>(code);
            ++at;
        }
        ++characters;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// The signal mask while a job is out. SIGPIPE stays blocked, so a spooler
// that stops reading gives EPIPE instead of ending the game; a SIGPIPE raised
// meanwhile is taken off before the caller's mask comes back. The stop
// signals the game handles are blocked too, except inside waitMask()'s
// sleeps: one that arrives just before a sleep wakes it instead of being
// missed. SIGQUIT, unless ignored, is caught for the job's length and counts
// as a stop; it is raised again once the job is over, so the game's own
// handling of it (or its default action) follows. The caller's mask and
// SIGQUIT's handling come back at the end.
class JobSignals {
public:
    JobSignals() {
        sigemptyset(&pipeOnly_);
        sigaddset(&pipeOnly_, SIGPIPE);
        sigset_t held = pipeOnly_;
        sigset_t handled;
        sigemptyset(&handled);
        for (int signal : kStopSignals) {
            struct sigaction action {};
            if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_DFL &&
                action.sa_handler != SIG_IGN) {
                sigaddset(&held, signal);
                sigaddset(&handled, signal);
            }
        }
        quitDuringJob = 0;
        if (sigaction(SIGQUIT, nullptr, &quitBefore_) == 0 && quitBefore_.sa_handler != SIG_IGN) {
            sigaddset(&held, SIGQUIT);
            sigaddset(&handled, SIGQUIT);
        }
        pthread_sigmask(SIG_BLOCK, &held, &saved_);
        if (sigismember(&handled, SIGQUIT) == 1) {
            struct sigaction note {};
            note.sa_handler = noteQuit;
            sigemptyset(&note.sa_mask);
            catchingQuit_ = sigaction(SIGQUIT, &note, nullptr) == 0;
        }
        pthread_sigmask(SIG_SETMASK, nullptr, &waitMask_);
        for (int signal : kStopSignals) {
            if (sigismember(&handled, signal) == 1) sigdelset(&waitMask_, signal);
        }
        if (catchingQuit_) sigdelset(&waitMask_, SIGQUIT);
        sigset_t pending;
        sigpending(&pending);
        pipeWasPending_ = sigismember(&pending, SIGPIPE) == 1;
    }
    JobSignals(const JobSignals&) = delete;
    JobSignals& operator=(const JobSignals&) = delete;
    ~JobSignals() {
        sigset_t pending;
        sigpending(&pending);
        if (!pipeWasPending_ && sigismember(&pending, SIGPIPE) == 1) {
            const timespec noWait{0, 0};
            sigtimedwait(&pipeOnly_, nullptr, &noWait);
        }
        if (catchingQuit_) {
            sigaction(SIGQUIT, &quitBefore_, nullptr);
            // Still blocked here: it acts as the game has it once the mask comes back.
            if (quitDuringJob != 0) ::raise(SIGQUIT);
        }
        pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }

    // The mask to sleep with: the job's, with the handled stop signals let through.
    const sigset_t* waitMask() const { return &waitMask_; }

    // Whether Ctrl+\'s SIGQUIT arrived during the job.
    bool quitArrived() const { return catchingQuit_ && quitDuringJob != 0; }

private:
    sigset_t pipeOnly_{};
    sigset_t saved_{};
    sigset_t waitMask_{};
    struct sigaction quitBefore_ {};
    bool catchingQuit_ = false;
    bool pipeWasPending_ = false;
};

// How the spooler is started: standard input from `input`, standard output
// to /dev/null, errors into `errors`, no signals blocked, the usual signals
// at their defaults, and away from the game's terminal.
class SpawnSetup {
public:
    SpawnSetup(int input, int errors) {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_adddup2(&actions_, input, STDIN_FILENO);
        posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions_, errors, STDERR_FILENO);

        posix_spawnattr_init(&attributes_);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes_, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int signal :
             {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGWINCH, SIGALRM}) {
            sigaddset(&defaults, signal);
        }
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        // A session of its own: the spooler has no controlling terminal, so it
        // can neither ask for a password on the game's screen nor read its
        // keys, and it and its children form a process group the game can end.
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
};

// A descriptor that becomes readable when process `pid` exits, or -1 where the
// kernel has none to give (the wait then looks every kStopCheckInterval).
int openExitWatch(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    return -1;
#endif
}

// The running spooler. It leads a process group of its own (its session), and
// it is reaped only at the very end, so until then its pid still names that
// group and signalling the group cannot reach anyone else.
class SpoolerProcess {
public:
    explicit SpoolerProcess(pid_t pid) : pid_(pid), exitWatch_(openExitWatch(pid)) {}
    SpoolerProcess(const SpoolerProcess&) = delete;
    SpoolerProcess& operator=(const SpoolerProcess&) = delete;
    // Never leave a spooler behind unreaped.
    ~SpoolerProcess() {
        if (reaped_) return;
        signalGroup(SIGKILL);
        reap();
    }

    // A descriptor that becomes readable when the spooler exits, or -1.
    int exitWatch() const { return exitWatch_.get(); }

    // Whether the spooler has exited, without reaping it.
    bool hasExited() const {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
    }

    // Send `signal` to the spooler and every process of its group.
    void signalGroup(int signal) const { ::kill(-pid_, signal); }

    // Wait for the spooler to end; its wait status, or -1 if it cannot be learnt.
    int reap() {
        reaped_ = true;
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0) {
            if (errno != EINTR) return -1;
        }
        return status;
    }

private:
    pid_t pid_;
    FileDescriptor exitWatch_;
    bool reaped_ = false;
};

// How the wait for the spooler ended.
enum class Ending {
    exited,    // the spooler exited by itself
    stopped,   // the game must end
    timedOut,  // the spooler took longer than the limit
};

// What became of the job on its way to the spooler.
struct Delivery {
    Ending ending = Ending::exited;
    bool whole = false;  // every byte was taken
    int writeError = 0;  // errno of a failed write, when not whole
    std::string errors;  // the start of the spooler's error output
};

// Sleep until one of `watched` is ready, a handled stop signal arrives or
// `deadline` or the next stop check is due, whichever comes first.
void sleepOn(pollfd* watched, nfds_t count, SteadyClock::time_point deadline, const JobSignals& signals) {
    const auto left = std::clamp(deadline - SteadyClock::now(), SteadyClock::duration::zero(),
                                 std::chrono::duration_cast<SteadyClock::duration>(kStopCheckInterval));
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec timeout{static_cast<time_t>(nanoseconds / 1'000'000'000),
                           static_cast<long>(nanoseconds % 1'000'000'000)};
    ::ppoll(watched, count, &timeout, signals.waitMask());
}

// What one read of the spooler's error output found.
enum class ErrorRead { more, nothingYet, closed };

// Keep what the spooler writes to its error output, up to kErrorKeepBytes.
ErrorRead readErrors(const FileDescriptor& errors, std::string& kept) {
    char buffer[512];
    const ssize_t n = ::read(errors.get(), buffer, sizeof buffer);
    if (n > 0) {
        const std::size_t room = kErrorKeepBytes - std::min(kErrorKeepBytes, kept.size());
        kept.append(buffer, std::min(room, static_cast<std::size_t>(n)));
        return ErrorRead::more;
    }
    return n < 0 && (errno == EAGAIN || errno == EINTR) ? ErrorRead::nothingYet : ErrorRead::closed;
}

// Write the job to `input` while keeping `errors` drained, until the spooler
// exits, the game must stop or the deadline passes. Once the spooler has
// exited, what is waiting in its error output is read and nothing more: a
// child it left behind holding the pipes does not hold the game.
Delivery deliver(SpoolerProcess& process, FileDescriptor& input, FileDescriptor& errors, std::string_view job,
                 const Printer::StopRequested& stopRequested, SteadyClock::time_point deadline,
                 const JobSignals& signals) {
    Delivery delivery;
    ::fcntl(input.get(), F_SETFL, ::fcntl(input.get(), F_GETFL) | O_NONBLOCK);
    ::fcntl(errors.get(), F_SETFL, ::fcntl(errors.get(), F_GETFL) | O_NONBLOCK);
    std::size_t written = 0;
    if (job.empty()) {
        delivery.whole = true;
        input.close();
    }
    for (;;) {
        if (signals.quitArrived() || (stopRequested && stopRequested())) {
            delivery.ending = Ending::stopped;
            break;
        }
        if (process.hasExited()) {
            // What it wrote before it went; a child still writing is not waited for.
            while (errors.isOpen() && delivery.errors.size() < kErrorKeepBytes &&
                   readErrors(errors, delivery.errors) == ErrorRead::more) {
            }
            break;
        }
        if (SteadyClock::now() >= deadline) {
            delivery.ending = Ending::timedOut;
            break;
        }
        pollfd watched[3];
        nfds_t count = 0;
        const nfds_t inputAt = input.isOpen() ? count++ : 3;
        if (inputAt < 3) watched[inputAt] = {input.get(), POLLOUT, 0};
        const nfds_t errorsAt = errors.isOpen() ? count++ : 3;
        if (errorsAt < 3) watched[errorsAt] = {errors.get(), POLLIN, 0};
        if (process.exitWatch() >= 0) watched[count++] = {process.exitWatch(), POLLIN, 0};
        for (nfds_t k = 0; k < count; ++k) watched[k].revents = 0;
        sleepOn(watched, count, deadline, signals);

        if (inputAt < 3 && watched[inputAt].revents != 0) {
            const ssize_t n = ::write(input.get(), job.data() + written, job.size() - written);
            if (n >= 0) {
                written += static_cast<std::size_t>(n);
                if (written == job.size()) {
                    delivery.whole = true;
                    input.close();
                }
            } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                delivery.writeError = errno;
                input.close();
            }
        }
        if (errorsAt < 3 && watched[errorsAt].revents != 0 &&
            readErrors(errors, delivery.errors) == ErrorRead::closed) {
            errors.close();
        }
    }
    return delivery;
}

// Ask the spooler's group to go, and make it go if it will not; its status.
int terminate(SpoolerProcess& process, const JobSignals& signals) {
    process.signalGroup(SIGTERM);
    const auto deadline = SteadyClock::now() + kTerminateGrace;
    while (!process.hasExited() && SteadyClock::now() < deadline) {
        pollfd watched{process.exitWatch(), POLLIN, 0};
        sleepOn(&watched, process.exitWatch() >= 0 ? 1 : 0, deadline, signals);
    }
    if (!process.hasExited()) process.signalGroup(SIGKILL);
    return process.reap();
}

// A failure before the spooler could start.
PrinterResult couldNot(const std::string& what, const std::string& name, int error) {
    return {PrinterStatus::unavailable, "Kazoot could not " + what + " " + name + ": " + std::strerror(error) + "."};
}

// The limit in words: "30 seconds".
std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g second%s", seconds, seconds == 1.0 ? "" : "s");
    return text;
}

// Run the spooler at `path` with the job on its standard input.
PrinterResult runSpooler(const std::string& path, std::string_view job, const Printer::StopRequested& stopRequested,
                         double limitSeconds) {
    const std::string name = programName(path);
    int inputPipe[2];
    int errorPipe[2];
    if (::pipe2(inputPipe, O_CLOEXEC) != 0) return couldNot("open a pipe to the print spooler", name, errno);
    FileDescriptor inputRead(inputPipe[0]);
    FileDescriptor input(inputPipe[1]);
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) return couldNot("open a pipe to the print spooler", name, errno);
    FileDescriptor errors(errorPipe[0]);
    FileDescriptor errorsWrite(errorPipe[1]);

    const JobSignals signals;
    if (stopRequested && stopRequested()) {
        return {PrinterStatus::ioError, "Kazoot was asked to stop before the print spooler " + name + " was started."};
    }
    const auto deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                   std::chrono::duration<double>(limitSeconds));
    pid_t pid = 0;
    int spawnError = 0;
    {
        const SpawnSetup setup(inputRead.get(), errorsWrite.get());
        std::string argument0 = name;
        char* arguments[] = {argument0.data(), nullptr};
        spawnError = ::posix_spawn(&pid, path.c_str(), setup.actions(), setup.attributes(), arguments, environ);
    }
    inputRead.close();
    errorsWrite.close();
    if (spawnError != 0) return couldNot("start the print spooler", path, spawnError);

    SpoolerProcess process(pid);
    const Delivery delivery = deliver(process, input, errors, job, stopRequested, deadline, signals);
    input.close();
    errors.close();
    const std::string complaint = firstLine(delivery.errors);
    const std::string because = complaint.empty() ? "." : ": " + complaint;
    if (delivery.ending == Ending::stopped) {
        terminate(process, signals);
        return {PrinterStatus::ioError, "Kazoot was asked to stop while the print spooler " + name +
                                            " was busy with the form, and stopped it."};
    }
    if (delivery.ending == Ending::timedOut) {
        terminate(process, signals);
        return {PrinterStatus::timeout, "The print spooler " + name + " did not finish with the form within " +
                                            secondsText(limitSeconds) + ", so Kazoot stopped it" + because};
    }

    const int status = process.reap();
    if (status == -1) {
        return {PrinterStatus::ioError,
                "Kazoot lost track of the print spooler " + name + " and cannot tell whether it took the form."};
    }
    if (WIFSIGNALED(status)) {
        return {PrinterStatus::ioError, "The print spooler " + name + " was stopped by signal " +
                                            std::to_string(WTERMSIG(status)) + " before it took the form" + because};
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        return {PrinterStatus::ioError, "The print spooler " + name + " refused the form (exit status " +
                                            std::to_string(WEXITSTATUS(status)) + ")" + because};
    }
    if (!delivery.whole) {
        const std::string why = delivery.writeError == EPIPE ? "it stopped reading"
                                : delivery.writeError == 0   ? "it ended before reading it all"
                                                             : std::strerror(delivery.writeError);
        return {PrinterStatus::ioError,
                "The print spooler " + name + " did not take the whole form (" + why + ")" + because};
    }
    return {};
}

}  // namespace

Spooler::Spooler(double limitSeconds) : limitSeconds_(limitSeconds) {}

// A job still open when the spooler goes is dropped: it was never asked for.
Spooler::~Spooler() = default;

// Collect bytes of the job; the first call finds the spooler.
PrinterResult Spooler::send(std::string_view bytes) {
    if (!open_) {
        for (const char* name : kSpoolerNames) {
            program_ = findOnPath(name);
            if (!program_.empty()) break;
        }
        if (program_.empty()) {
            return {PrinterStatus::unavailable, "Kazoot found no print spooler: neither lp nor lpr is on the PATH."};
        }
        job_.clear();
        open_ = true;
    }
    job_ += bytes;
    return {};
}

// Run the spooler with the whole job and report how it went.
PrinterResult Spooler::finish(const StopRequested& stopRequested) {
    if (!open_) return {};
    open_ = false;
    std::string job = std::move(job_);
    job_.clear();
    return runSpooler(program_, job, stopRequested, limitSeconds_);
}

}  // namespace kazoot

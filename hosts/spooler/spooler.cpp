#include "hosts/spooler/spooler.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

extern char** environ;

namespace kazoot {

namespace {

constexpr std::size_t kErrorKeepBytes = 4096;   // enough of the spooler's complaint for its first line
constexpr std::size_t kDetailLineLength = 200;  // what of that line the report repeats
constexpr const char* kDefaultPath = "/usr/local/bin:/usr/bin:/bin";  // when PATH is unset

// The spoolers tried, in order.
constexpr std::initializer_list<const char*> kSpoolerNames = {"lp", "lpr"};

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

// The first line of what the spooler wrote to its error output, made safe to
// show: control characters become '?', and a long line is cut.
std::string firstLine(const std::string& text) {
    std::string line;
    for (char ch : text) {
        if (ch == '\n' || ch == '\r') {
            if (line.empty()) continue;
            break;
        }
        const auto code = static_cast<unsigned char>(ch);
        line += (code < 32 || code == 127) ? '?' : ch;
        if (line.size() >= kDetailLineLength) break;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// A file descriptor closed when it goes out of scope.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(); }

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    // Close it now.
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// Keeps SIGPIPE blocked while it lives, so a spooler that stops reading gives
// EPIPE instead of ending the game; a SIGPIPE raised meanwhile is taken off
// before the caller's mask comes back.
class SigpipeBlock {
public:
    SigpipeBlock() {
        sigemptyset(&pipeOnly_);
        sigaddset(&pipeOnly_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeOnly_, &saved_);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;
    ~SigpipeBlock() {
        sigset_t pending;
        sigpending(&pending);
        if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
            const timespec noWait{0, 0};
            sigtimedwait(&pipeOnly_, nullptr, &noWait);
        }
        pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }

private:
    sigset_t pipeOnly_{};
    sigset_t saved_{};
    bool wasPending_ = false;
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
        // can neither ask for a password on the game's screen nor read its keys.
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

// What became of the job on its way to the spooler.
struct Delivery {
    bool whole = false;  // every byte was taken
    int writeError = 0;  // errno of a failed write, when not whole
    std::string errors;  // the start of the spooler's error output
};

// Write the job to `input` while keeping `errors` drained, until the job is
// sent (or refused) and the spooler has closed its error output.
Delivery deliver(FileDescriptor& input, FileDescriptor& errors, std::string_view job) {
    Delivery delivery;
    ::fcntl(input.get(), F_SETFL, ::fcntl(input.get(), F_GETFL) | O_NONBLOCK);
    std::size_t written = 0;
    if (job.empty()) input.close();
    while (input.isOpen() || errors.isOpen()) {
        pollfd watched[2];
        nfds_t count = 0;
        if (input.isOpen()) watched[count++] = {input.get(), POLLOUT, 0};
        if (errors.isOpen()) watched[count++] = {errors.get(), POLLIN, 0};
        if (::poll(watched, count, -1) < 0) {
            if (errno == EINTR) continue;
            delivery.writeError = errno;
            break;
        }
        if (input.isOpen() && watched[0].revents != 0) {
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
        if (errors.isOpen() && watched[count - 1].revents != 0) {
            char buffer[512];
            const ssize_t n = ::read(errors.get(), buffer, sizeof buffer);
            if (n > 0) {
                const std::size_t room = kErrorKeepBytes - std::min(kErrorKeepBytes, delivery.errors.size());
                delivery.errors.append(buffer, std::min(room, static_cast<std::size_t>(n)));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                errors.close();
            }
        }
    }
    if (job.empty()) delivery.whole = true;
    return delivery;
}

// Wait for the spooler to end; its wait status, or -1 if it cannot be learnt.
int waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

// Run the spooler at `path` with the job on its standard input.
PrinterResult runSpooler(const std::string& path, std::string_view job) {
    const std::string name = programName(path);
    int inputPipe[2];
    int errorPipe[2];
    if (::pipe2(inputPipe, O_CLOEXEC) != 0) {
        return {PrinterStatus::unavailable,
                "Kazoot could not open a pipe to the print spooler " + name + ": " + std::strerror(errno) + "."};
    }
    FileDescriptor inputRead(inputPipe[0]);
    FileDescriptor input(inputPipe[1]);
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        return {PrinterStatus::unavailable,
                "Kazoot could not open a pipe to the print spooler " + name + ": " + std::strerror(errno) + "."};
    }
    FileDescriptor errors(errorPipe[0]);
    FileDescriptor errorsWrite(errorPipe[1]);

    const SigpipeBlock sigpipeBlocked;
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
    if (spawnError != 0) {
        return {PrinterStatus::unavailable,
                "Kazoot could not start the print spooler " + path + ": " + std::strerror(spawnError) + "."};
    }

    const Delivery delivery = deliver(input, errors, job);
    const int status = waitFor(pid);
    const std::string complaint = firstLine(delivery.errors);
    const std::string because = complaint.empty() ? "." : ": " + complaint;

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
        const std::string why =
            delivery.writeError == EPIPE ? "it stopped reading" : std::strerror(delivery.writeError);
        return {PrinterStatus::ioError,
                "The print spooler " + name + " did not take the whole form (" + why + ")" + because};
    }
    return {};
}

}  // namespace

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
PrinterResult Spooler::finish() {
    if (!open_) return {};
    open_ = false;
    std::string job = std::move(job_);
    job_.clear();
    return runSpooler(program_, job);
}

}  // namespace kazoot

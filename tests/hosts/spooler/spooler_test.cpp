#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "hosts/spooler/spooler.h"
#include "support/stand_in_spoolers.h"

namespace kazoot {
namespace {

namespace fs = std::filesystem;

// Stand-in spoolers on a PATH of the test's own.
class SpoolerTest : public ::testing::Test {
protected:
    // Write an executable stand-in spooler `name` running `body` under /bin/sh
    // in the test's folder.
    void spooler(const std::string& name, const std::string& body, const std::string& interpreter = "/bin/sh") {
        spoolers_.write(name, body, interpreter);
    }
    // A spooler that keeps what it reads in the file `output`.
    void recordingSpooler(const std::string& name, const std::string& output) {
        spooler(name, "exec cat > '" + (folder_ / output).string() + "'");
    }
    std::string contents(const std::string& name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool exists(const std::string& name) const { return fs::exists(folder_ / name); }
    // The pid a stand-in spooler wrote into the file `name`.
    pid_t pidIn(const std::string& name) const { return static_cast<pid_t>(std::atoi(contents(name).c_str())); }

    test::StandInSpoolers spoolers_;
    const fs::path& folder_ = spoolers_.folder();
};

TEST_F(SpoolerTest, HandsEachJobWholeToLpOnItsStandardInput) {
    recordingSpooler("lp", "job");
    Spooler spooler;
    const std::string first = "Last Name:\r\n\r\n";
    const std::string second = std::string("\xB3 box \x00 and NUL\r\n", 17);
    ASSERT_EQ(spooler.send(first).status, PrinterStatus::ok);
    ASSERT_EQ(spooler.send(second).status, PrinterStatus::ok);
    EXPECT_FALSE(exists("job")) << "nothing goes to the spooler before the job is finished";
    const PrinterResult result = spooler.finish({});
    EXPECT_EQ(result.status, PrinterStatus::ok) << result.detail;
    EXPECT_EQ(contents("job"), first + second);

    // The next job is a job of its own, not the first one again.
    ASSERT_EQ(spooler.send("SUGGESTIONS:\r\n").status, PrinterStatus::ok);
    EXPECT_EQ(spooler.finish({}).status, PrinterStatus::ok);
    EXPECT_EQ(contents("job"), "SUGGESTIONS:\r\n");
}

TEST_F(SpoolerTest, TakesLpBeforeLprAndLprWhenThereIsNoLp) {
    struct Case {
        bool withLp;
        bool withLpr;
        const char* expected;  // the file the chosen spooler wrote
    };
    for (const Case c : {Case{true, true, "from-lp"}, Case{false, true, "from-lpr"}, Case{true, false, "from-lp"}}) {
        SCOPED_TRACE(std::string("lp ") + (c.withLp ? "present" : "absent") + ", lpr " +
                     (c.withLpr ? "present" : "absent"));
        fs::remove_all(folder_ / "bin");
        fs::create_directory(folder_ / "bin");
        fs::remove(folder_ / "from-lp");
        fs::remove(folder_ / "from-lpr");
        if (c.withLp) recordingSpooler("lp", "from-lp");
        if (c.withLpr) recordingSpooler("lpr", "from-lpr");
        Spooler spooler;
        ASSERT_EQ(spooler.send("form\r\n").status, PrinterStatus::ok);
        ASSERT_EQ(spooler.finish({}).status, PrinterStatus::ok);
        EXPECT_EQ(contents(c.expected), "form\r\n");
        EXPECT_EQ(exists("from-lp") + exists("from-lpr"), 1) << "one spooler per job";
    }
}

TEST_F(SpoolerTest, NoSpoolerOnPathIsUnavailableAtTheFirstSend) {
    // A file named lp that cannot be run is no spooler either.
    std::ofstream(folder_ / "bin" / "lp") << "#!/bin/sh\n";
    Spooler spooler;
    const PrinterResult result = spooler.send("Last Name:\r\n");
    EXPECT_EQ(result.status, PrinterStatus::unavailable);
    EXPECT_NE(result.detail.find("lp"), std::string::npos) << result.detail;
    EXPECT_EQ(spooler.finish({}).status, PrinterStatus::ok) << "no job was opened";
}

TEST_F(SpoolerTest, EachFailureOfTheSpoolerIsReportedWithItsReason) {
    struct Case {
        const char* what;
        std::string body;
        std::string interpreter;
        PrinterStatus status;
        const char* detailHas;
    };
    const std::string bigJob(1 << 20, 'x');  // far more than a pipe holds
    const Case cases[] = {
        {"cannot be started", "exit 0", "/nonexistent/sh", PrinterStatus::unavailable, "could not start"},
        {"refuses the job", "cat >/dev/null; printf 'lp: \\033[31mno default destination\\n' >&2; exit 3", "/bin/sh",
         PrinterStatus::ioError, "exit status 3): lp: ?[31mno default destination"},
        {"is killed", "cat >/dev/null; kill -KILL $$", "/bin/sh", PrinterStatus::ioError, "signal 9"},
        {"stops reading", "exit 0", "/bin/sh", PrinterStatus::ioError, "did not take the whole form"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("the spooler ") + c.what);
        spooler("lp", c.body, c.interpreter);
        sigset_t maskBefore;
        pthread_sigmask(SIG_SETMASK, nullptr, &maskBefore);

        Spooler spooler;
        ASSERT_EQ(spooler.send(bigJob).status, PrinterStatus::ok);
        const PrinterResult result = spooler.finish({});
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.detail.find(c.detailHas), std::string::npos) << result.detail;
        EXPECT_EQ(result.detail.find('\033'), std::string::npos) << "the spooler's escapes are not repeated";

        // A broken pipe neither ended this process nor left a SIGPIPE or a changed mask behind.
        sigset_t maskAfter;
        pthread_sigmask(SIG_SETMASK, nullptr, &maskAfter);
        EXPECT_EQ(sigismember(&maskAfter, SIGPIPE), sigismember(&maskBefore, SIGPIPE));
        sigset_t pending;
        sigpending(&pending);
        EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
        EXPECT_EQ(spooler.finish({}).status, PrinterStatus::ok) << "a failed job is closed";
    }
}

TEST_F(SpoolerTest, NothingTheSpoolerWritesReachesTheGamesOutput) {
    spooler("lp", "cat >/dev/null; echo 'request id is lp-1 (1 file(s))'; echo 'lp: warning' >&2");
    const fs::path captured = folder_ / "terminal";
    const int saved1 = ::dup(1);
    const int saved2 = ::dup(2);
    const int terminal = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(terminal, 0);
    ::dup2(terminal, 1);
    ::dup2(terminal, 2);
    Spooler spooler;
    spooler.send("form\r\n");
    const PrinterResult result = spooler.finish({});
    ::dup2(saved1, 1);
    ::dup2(saved2, 2);
    ::close(saved1);
    ::close(saved2);
    ::close(terminal);
    EXPECT_EQ(result.status, PrinterStatus::ok) << result.detail;
    EXPECT_EQ(fs::file_size(captured), 0u);
}

TEST_F(SpoolerTest, SpoolerStartsInASessionOfItsOwnWithNoSignalsBlockedOrIgnored) {
    // awk reads its own masks as the spooler got them (a shell would reset them),
    // and whether it leads its own session (field 6 of /proc/self/stat is the session).
    const std::string out = "\"" + (folder_ / "signals").string() + "\"";
    spooler("lp",
            "BEGIN { while ((getline line < \"/proc/self/status\") > 0) if (line ~ /^Sig(Blk|Ign)/) print line > " +
                out +
                "; getline stat < \"/proc/self/stat\"; split(stat, field, \" \");"
                " print (field[1] == field[6] ? \"own session\" : \"game's session\") > " +
                out + "; while ((getline line) > 0) {} }",
            "/usr/bin/awk -f");
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigset_t saved;
    pthread_sigmask(SIG_BLOCK, &blocked, &saved);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction savedPipe {};
    sigaction(SIGPIPE, &ignore, &savedPipe);

    Spooler spooler;
    spooler.send("form\r\n");
    const PrinterResult result = spooler.finish({});

    sigaction(SIGPIPE, &savedPipe, nullptr);
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    ASSERT_EQ(result.status, PrinterStatus::ok) << result.detail;
    // /proc gives the masks in hexadecimal, signal n as bit n - 1.
    const std::string signals = contents("signals");
    const std::size_t blockedAt = signals.find("SigBlk:");
    const std::size_t ignoredAt = signals.find("SigIgn:");
    ASSERT_NE(blockedAt, std::string::npos) << signals;
    ASSERT_NE(ignoredAt, std::string::npos) << signals;
    const unsigned long long blockedBits = std::stoull(signals.substr(blockedAt + 7), nullptr, 16);
    const unsigned long long ignoredBits = std::stoull(signals.substr(ignoredAt + 7), nullptr, 16);
    EXPECT_EQ(blockedBits, 0u) << signals;
    EXPECT_EQ(ignoredBits & (1ull << (SIGPIPE - 1)), 0u) << signals;
    EXPECT_NE(signals.find("own session"), std::string::npos) << signals;
}

using Clock = std::chrono::steady_clock;

// Seconds since `start`.
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Whether process `pid` runs (it is neither gone nor a zombie left for its parent).
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

// Whether process `pid` has ended, looking again for up to five seconds (an
// orphan's end is up to the process that adopts it).
bool ended(pid_t pid) {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (running(pid)) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The stop flag of a stand-in for the terminal host's SIGTERM handler.
volatile std::sig_atomic_t terminateCaught = 0;
void catchTerminate(int) { terminateCaught = 1; }

// A spooler that never finishes: it starts a child into its process group,
// notes both pids, and sleeps; only the stop request or the limit ends it.
// Each case is a way the game is asked to stop.
TEST_F(SpoolerTest, StopRequestEndsTheWaitAndTheSpoolersProcessGroup) {
    struct Case {
        const char* how;
        const char* signalStep;  // what the spooler does once its child runs
        bool blockTerminate;     // the host keeps SIGTERM blocked outside its waits
    };
    const Case cases[] = {
        {"the host's check turns true", "touch started", false},
        {"SIGTERM comes with the host's handler", "kill -TERM $PPID", false},
        {"SIGTERM comes while the host keeps it blocked", "kill -TERM $PPID", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        fs::remove(folder_ / "started");
        spooler("lp",
                "sleep 1000 & echo $! > child; echo $$ > spooler; " + std::string(c.signalStep) + "; exec sleep 1000");
        terminateCaught = 0;
        struct sigaction handler {};
        handler.sa_handler = catchTerminate;
        struct sigaction saved {};
        sigaction(SIGTERM, &handler, &saved);
        sigset_t terminateOnly;
        sigemptyset(&terminateOnly);
        sigaddset(&terminateOnly, SIGTERM);
        sigset_t savedMask;
        pthread_sigmask(c.blockTerminate ? SIG_BLOCK : SIG_SETMASK, c.blockTerminate ? &terminateOnly : nullptr,
                        &savedMask);

        Spooler spooler(20.0);
        ASSERT_EQ(spooler.send("form\r\n").status, PrinterStatus::ok);
        const auto start = Clock::now();
        const PrinterResult result = spooler.finish([&] { return terminateCaught != 0 || exists("started"); });
        const double seconds = secondsSince(start);

        sigset_t maskAfter;
        pthread_sigmask(SIG_SETMASK, &savedMask, &maskAfter);
        sigaction(SIGTERM, &saved, nullptr);
        EXPECT_EQ(sigismember(&maskAfter, SIGTERM), c.blockTerminate ? 1 : 0) << "the host's mask is left as it was";
        EXPECT_NE(result.status, PrinterStatus::ok);
        EXPECT_LT(seconds, 5.0) << "the wait went on after the stop request";
        EXPECT_TRUE(ended(pidIn("spooler"))) << "the spooler is still running";
        EXPECT_TRUE(ended(pidIn("child"))) << "the spooler's child is still running";
    }
}

// A stand-in for the terminal host's handling of Ctrl+\ (put the terminal
// back, then die), in a forked game.
constexpr int kQuitHandledStatus = 42;
void handleQuit(int) { ::_exit(kQuitHandledStatus); }

// Ctrl+\ (SIGQUIT) during a job: the spooler's group is ended as on any other
// stop, and then the game does what it does with the signal. The game runs in
// a child process, since the signal ends it.
TEST_F(SpoolerTest, CtrlBackslashEndsTheSpoolersGroupBeforeTheGameActsOnIt) {
    struct Case {
        const char* how;
        bool gameHandlesQuit;  // else SIGQUIT's default action, as in the window
    };
    const Case cases[] = {
        {"the game dies of the signal's default action", false},
        {"the game's own handler runs", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        fs::remove(folder_ / "spooler");
        spooler("lp", "sleep 1000 & echo $! > child; echo $$ > spooler; kill -QUIT $PPID; exec sleep 1000");
        const pid_t game = ::fork();
        ASSERT_GE(game, 0);
        if (game == 0) {
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            if (c.gameHandlesQuit) {
                struct sigaction handler {};
                handler.sa_handler = handleQuit;
                sigemptyset(&handler.sa_mask);
                sigaction(SIGQUIT, &handler, nullptr);
            }
            Spooler spooler(20.0);
            spooler.send("form\r\n");
            spooler.finish({});
            ::_exit(0);  // the signal should have ended the game before this
        }
        int status = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (::waitpid(game, &status, WNOHANG) == 0 && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (Clock::now() >= deadline) {
            ::kill(game, SIGKILL);
            ::waitpid(game, &status, 0);
            ADD_FAILURE() << "the game did not end";
        }
        if (c.gameHandlesQuit) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kQuitHandledStatus) << "status " << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGQUIT) << "status " << status;
        }
        const pid_t spoolerPid = pidIn("spooler");
        ASSERT_GT(spoolerPid, 0);
        EXPECT_TRUE(ended(spoolerPid)) << "the spooler is still running";
        EXPECT_TRUE(ended(pidIn("child"))) << "the spooler's child is still running";
        ::kill(-spoolerPid, SIGKILL);  // whatever is left of a failed case
    }
}

TEST_F(SpoolerTest, SpoolerSlowerThanTheLimitIsATimeoutAndIsEnded) {
    struct Case {
        const char* what;
        std::string body;
    };
    const Case cases[] = {
        {"never reads the form", "echo $$ > spooler; echo 'lp: waiting for the server' >&2; exec sleep 1000"},
        {"reads it, then hangs ignoring SIGTERM", "trap '' TERM; echo $$ > spooler; cat >/dev/null; sleep 1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spooler("lp", c.body);
        Spooler spooler(0.3);
        ASSERT_EQ(spooler.send(std::string(1 << 20, 'x')).status, PrinterStatus::ok);
        const auto start = Clock::now();
        const PrinterResult result = spooler.finish({});
        EXPECT_LT(secondsSince(start), 5.0);
        EXPECT_EQ(result.status, PrinterStatus::timeout) << result.detail;
        EXPECT_NE(result.detail.find("within 0.3 seconds"), std::string::npos) << result.detail;
        EXPECT_TRUE(ended(pidIn("spooler")));
    }
    EXPECT_NE(Spooler(0.3).finish({}).status, PrinterStatus::timeout) << "no job, nothing to wait for";
}

TEST_F(SpoolerTest, SpoolerThatExitsIsDoneWithThoughItsChildHoldsItsOutput) {
    struct Case {
        const char* what;
        const char* exit;
        PrinterStatus status;
        const char* detailHas;
    };
    const Case cases[] = {
        {"takes the form", "exit 0", PrinterStatus::ok, ""},
        {"refuses the form", "exit 2", PrinterStatus::ioError, "exit status 2): lp: held for later"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spooler("lp",
                "cat >/dev/null; echo 'lp: held for later' >&2; sleep 1000 & echo $! > child; " + std::string(c.exit));
        Spooler spooler(20.0);
        ASSERT_EQ(spooler.send("form\r\n").status, PrinterStatus::ok);
        const auto start = Clock::now();
        const PrinterResult result = spooler.finish({});
        EXPECT_LT(secondsSince(start), 5.0) << "the game waited for the child";
        EXPECT_EQ(result.status, c.status) << result.detail;
        EXPECT_NE(result.detail.find(c.detailHas), std::string::npos) << result.detail;
        const pid_t child = pidIn("child");
        ASSERT_GT(child, 0);
        EXPECT_TRUE(running(child)) << "the spooler's own children are its business";
        ::kill(child, SIGKILL);
    }
}

// What of the spooler's complaint reaches the report (and so the player's
// terminal after the game): printable text only.
TEST_F(SpoolerTest, ComplaintIsRepeatedAsPrintableTextOnly) {
    struct Case {
        const char* what;
        const char* printed;  // printf's argument: the spooler's error output
        const char* shown;
    };
    const Case cases[] = {
        {"plain ASCII", "lp: no default destination\\n", "lp: no default destination"},
        {"the first line that has text", "\\n\\r\\nlp: first\\nsecond\\n", "lp: first"},
        {"ASCII controls and DEL", "a\\033[2Jb\\007c\\177d", "a?[2Jb?c?d"},
        {"a localised message", "lp: \\303\\251chec \\342\\200\\224 Ger\\303\\244t",
         "lp: \u00e9chec \u2014 Ger\u00e4t"},
        {"a C1 control, raw and in UTF-8", "a\\233b\\302\\233c", "a?b??c"},
        {"bytes that are not UTF-8", "a\\377b\\300\\257c\\355\\240\\200d\\303", "a?b??c???d?"},
        {"marks that reorder the line", "file\\342\\200\\256gpj.exe", "file???gpj.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spooler("lp", std::string("cat >/dev/null; printf '") + c.printed + "' >&2; exit 1");
        Spooler spooler;
        ASSERT_EQ(spooler.send("form\r\n").status, PrinterStatus::ok);
        const PrinterResult result = spooler.finish({});
        const std::string expected = std::string("(exit status 1): ") + c.shown;
        ASSERT_GE(result.detail.size(), expected.size()) << result.detail;
        EXPECT_EQ(result.detail.substr(result.detail.size() - expected.size()), expected) << result.detail;
    }
}

}  // namespace
}  // namespace kazoot

#pragma once

#include <signal.h>

#include <string_view>

#include "console/file_descriptor.h"
#include "console/program_exit.h"

namespace kazoot {

// The terminal a game is drawn on, whose modes a crash puts back.
struct SignalTerminal {
    int inputFd;
    int outputFd;
};

// The process's signal handling while the game runs, for every host on a
// real machine. Signals are process-wide, so there is one of these at a time
// (a second is refused with std::logic_error).
//
// Ctrl+C (SIGINT), SIGTERM and SIGHUP only note the signal and write a byte
// to wakeFd(); the host sees it at its next present, pollKey or idle (or
// stopRequested) and ends the game by throwing ProgramExit, so the display is
// given back on the ordinary way out.
//
// On a terminal there is more. A change of its size (SIGWINCH) is noted for
// the host to redraw, Ctrl+Z (SIGTSTP) for the host to give the terminal
// back before it stops. The five noted signals are blocked in the constructing
// thread (and in the threads it starts later) except while the host sleeps
// in ppoll with waitMask(), so one that arrives between the host's last look
// and its sleep still wakes it: none is missed. Crash signals (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT, and Ctrl+\'s SIGQUIT, which asks for a
// core dump) cannot unwind: they write the reset bytes, put the terminal's
// modes back as they were at construction, and die with the signal's
// default action.
class StopSignals {
public:
    // For a window: the stop signals alone, nothing blocked.
    StopSignals();
    // For a terminal, with its resize and crash handling.
    explicit StopSignals(SignalTerminal terminal);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Bytes that put the terminal's screen back (leave the alternate screen,
    // show the cursor, plain colours), written on a crash. Kept up to 511 bytes.
    void setCrashReset(std::string_view bytes);

    // The stop signal that arrived (SIGINT, SIGTERM or SIGHUP), 0 if none.
    int pendingStop() const;
    // Whether the terminal changed size since the last call.
    bool takeResize();
    // Whether Ctrl+Z (SIGTSTP, noted like the stop signals) came since the last call.
    bool takeSuspend();
    // Stop the process, as Ctrl+Z does by default, until it is continued (fg).
    void stopProcess();
    // The signal mask to sleep with: the one before construction, the
    // noted signals let through.
    const sigset_t& waitMask() const { return waitMask_; }

    // A descriptor that turns readable when a stop signal arrives, for a
    // wait that sleeps on descriptors of its own; drainWake() empties it.
    int wakeFd() const { return wakeRead_.get(); }
    void drainWake() const;

private:
    void install(bool terminal);

    bool terminal_ = false;
    sigset_t blockedBefore_;  // the thread's mask at construction
    sigset_t waitMask_;
    FileDescriptor wakeRead_;  // the pipe a signal writes a byte to, to wake the host
    FileDescriptor wakeWrite_;
};

// What a host shows the game on, for the words that say why it ended.
enum class PlayedIn { terminal, window };

// The ProgramExit for a stop signal: status 128 + the signal, the shell's
// convention, and one line that fits the display (a window has no terminal
// to lose: SIGHUP there means the window's session ended).
ProgramExit exitForSignal(int signal, PlayedIn where);

}  // namespace kazoot

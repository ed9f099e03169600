#pragma once

#include <signal.h>

#include <string_view>

namespace kazoot {

// The process's signal handling while the game owns the terminal. Signals are
// process-wide, so there is one of these at a time (a second is refused with
// std::logic_error).
//
// Ctrl+C (SIGINT), SIGTERM and SIGHUP only note the signal; the host sees it
// at its next poll, idle or present and ends the game by throwing ProgramExit,
// so the terminal is restored on the ordinary way out. A change of the
// terminal's size (SIGWINCH) is noted for the host to redraw, Ctrl+Z
// (SIGTSTP) for the host to give the terminal back before it stops.
//
// Those five are blocked in the constructing thread (and in the threads it
// starts later) except while the host sleeps in ppoll with waitMask(), so
// one that arrives between the host's last look and its sleep still wakes
// it: none is missed. Crash signals (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT, and Ctrl+\'s SIGQUIT, which asks for a
// core dump) cannot unwind: they write the reset bytes,
// put the terminal modes back as they were at construction, and die with the
// signal's default action.
class SignalCatcher {
public:
    // `inputFd` and `outputFd` are the terminal whose modes a crash restores.
    SignalCatcher(int inputFd, int outputFd);
    ~SignalCatcher();
    SignalCatcher(const SignalCatcher&) = delete;
    SignalCatcher& operator=(const SignalCatcher&) = delete;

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

private:
    sigset_t blockedBefore_;  // the thread's mask at construction
    sigset_t waitMask_;
};

}  // namespace kazoot

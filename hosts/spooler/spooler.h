#pragma once

#include <string>
#include <string_view>

#include "console/host.h"

namespace kazoot {

// The system's print spooler (lp, else lpr, found on PATH) for the hosts that
// print: one print job per form, handed over whole.
//
// send() collects the job's bytes; finish() starts the spooler with the job on
// its standard input (an argument vector, no shell), waits for it and reports
// how it went. Nothing the spooler writes reaches the game's screen; its error
// output is kept for the report, as printable text only. A spooler that stops
// reading does not raise SIGPIPE in the game, and the game's signal mask is
// left as it was.
//
// The wait never outlasts the game's wish to stop: finish() asks
// `stopRequested` whenever a signal arrives and at least every tenth of a
// second, and lets the game's handlers of SIGINT, SIGTERM and SIGHUP run
// while it sleeps even where the game keeps them blocked. On a stop, and
// when the spooler takes longer than the limit, the spooler's process group
// gets SIGTERM (SIGKILL a second later if it is still there). Ctrl+\'s
// SIGQUIT during the wait is a stop too: once the spooler's group is ended
// the signal is raised again, and the game then does what it does with it
// (restores the terminal and dumps core). A spooler that exits is done with,
// whatever children it leaves holding its output.
class Spooler : public Printer {
public:
    // Long enough for a spooler that asks a server across a network; short
    // enough that a person waiting at "Press key when printer ready." would
    // not have given up.
    static constexpr double kDefaultLimitSeconds = 30.0;

    explicit Spooler(double limitSeconds = kDefaultLimitSeconds);
    ~Spooler() override;

    // Add bytes to the job. The first call opens it and looks for the
    // spooler: with none on PATH it reports unavailable and no job is open.
    PrinterResult send(std::string_view bytes) override;
    // Hand the job to the spooler and wait for it to take it. With no job
    // open, does nothing and reports ok. The job is closed either way. A
    // spooler still busy after the limit reports timeout; one stopped because
    // the game must end reports ioError (the caller then ends the game).
    PrinterResult finish(const StopRequested& stopRequested) override;

private:
    double limitSeconds_;
    std::string job_;
    std::string program_;  // full path of the spooler found for this job
    bool open_ = false;
};

}  // namespace kazoot

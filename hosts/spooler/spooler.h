#pragma once

#include <string>
#include <string_view>

#include "console/host.h"

namespace kazoot {

// The system's print spooler (lp, else lpr, found on PATH) for the terminal
// host: one print job per form, handed over whole.
//
// send() collects the job's bytes; finish() starts the spooler with the job on
// its standard input (an argument vector, no shell), waits for it and reports
// how it went. Nothing the spooler writes reaches the game's screen; its error
// output is kept for the report. A spooler that stops reading does not raise
// SIGPIPE in the game, and the game's signal mask is left as it was.
class Spooler {
public:
    Spooler() = default;
    ~Spooler();
    Spooler(const Spooler&) = delete;
    Spooler& operator=(const Spooler&) = delete;

    // Add bytes to the job. The first call opens it and looks for the
    // spooler: with none on PATH it reports unavailable and no job is open.
    PrinterResult send(std::string_view bytes);
    // Hand the job to the spooler and wait for it to take it. With no job
    // open, does nothing and reports ok. The job is closed either way.
    PrinterResult finish();

private:
    std::string job_;
    std::string program_;  // full path of the spooler found for this job
    bool open_ = false;
};

}  // namespace kazoot

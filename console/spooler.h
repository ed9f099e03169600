#pragma once

#include <string>
#include <string_view>

#include "console/host.h"

namespace kazoot {

// The system's print spooler (lp, else lpr, found on PATH) for the terminal
// host: one print job per form, handed over whole.
class Spooler {
public:
    Spooler() = default;
    ~Spooler();
    Spooler(const Spooler&) = delete;
    Spooler& operator=(const Spooler&) = delete;

    // Add bytes to the job; the first call opens it.
    PrinterResult send(std::string_view bytes);
    // Hand the job to the spooler and wait for it to take it.
    PrinterResult finish();

private:
    std::string job_;
    bool open_ = false;
};

}  // namespace kazoot

#include "console/spooler.h"

namespace kazoot {

Spooler::~Spooler() = default;

// Printing is not written yet: no printer.
PrinterResult Spooler::send(std::string_view) {
    return {PrinterStatus::unavailable, "Kazoot cannot print yet."};
}

PrinterResult Spooler::finish() { return {}; }

}  // namespace kazoot

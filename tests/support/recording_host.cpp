/*
 * Logs each presented grid and idle request while still passing both on to the scripted host, then
 * lets a test search the log.
 */
#include "support/recording_host.h"

namespace kazoot::test {

void RecordingHost::present(const CellGrid& cells) {
    ScriptedHost::present(cells);
    frames.push_back({now(), cells});
}

void RecordingHost::idle(double seconds) {
    idles.push_back(seconds);
    ScriptedHost::idle(seconds);
}

const CellGrid* RecordingHost::firstShowing(int row, int column, std::string_view text) const {
    for (const Frame& frame : frames) {
        bool same = true;
        for (std::size_t k = 0; k < text.size() && same; ++k) {
            // Row and column count from 1, so (1, 1) is index 0; empty text matches the first
            // frame.
            const Cell cell = frame.cells[static_cast<std::size_t>((row - 1) * kColumns + column - 1) + k];
            same = static_cast<char>(cell & 0xFF) == text[k];
        }
        if (same) return &frame.cells;
    }
    return nullptr;
}

}  // namespace kazoot::test

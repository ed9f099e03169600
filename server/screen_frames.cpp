/*
 * Turns the screen grid into binary frames and back. wholeScreenFrame() writes the full grid,
 * changesFrame() only the runs that differ between two grids, and applyScreenFrame() reads both
 * kinds. They share the two-byte words of putWord() and wordAt(), so a change of layout on the
 * writing side needs the same change on the reading side.
 */
#include "server/screen_frames.h"

#include <cstring>

namespace kazoot::server {

namespace {

// A run's header costs 4 bytes, two unchanged cells too: a gap of at most
// two cells between changes is sent as part of one run.
constexpr int kJoinGapCells = 2;

void putWord(std::string& out, unsigned word) {
    out += static_cast<char>(word & 0xFF);
    out += static_cast<char>((word >> 8) & 0xFF);
}

// Goes through unsigned char because a plain char may be signed, and 0xFF would then widen to a
// negative number. The caller checks that at + 1 is still inside.
unsigned wordAt(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) |
           (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8);
}

}  // namespace

std::string wholeScreenFrame(const CellGrid& cells) {
    std::string frame;
    frame.reserve(1 + 2 * kCellCount);
    frame += kWholeScreenFrame;
    for (const Cell cell : cells) putWord(frame, cell);
    return frame;
}

std::string changesFrame(const CellGrid& before, const CellGrid& now) {
    if (std::memcmp(before.data(), now.data(), sizeof(CellGrid)) == 0) return {};
    std::string frame(1, kChangesFrame);
    int k = 0;
    while (k < kCellCount) {
        if (before[k] == now[k]) {
            ++k;
            continue;
        }
        const int start = k;
        int end = k + 1;  // one past the last changed cell of the run
        // With cells 10 and 13 changed, 13 - 11 is 2, so one run of 4 cells goes out in 12 bytes,
        // as many as two runs of 1 would take; with 14 in place of 13 the run ends at 11.
        for (int next = end; next < kCellCount && next - end <= kJoinGapCells; ++next) {
            if (before[next] != now[next]) end = next + 1;
        }
        putWord(frame, static_cast<unsigned>(start));
        putWord(frame, static_cast<unsigned>(end - start));
        for (int i = start; i < end; ++i) putWord(frame, now[i]);
        k = end;
    }
    return frame;
}

bool applyScreenFrame(std::string_view frame, CellGrid& cells) {
    if (frame.empty()) return false;
    if (frame[0] == kWholeScreenFrame) {
        if (frame.size() != 1 + 2 * static_cast<std::size_t>(kCellCount)) return false;
        for (int k = 0; k < kCellCount; ++k)
            cells[k] = static_cast<Cell>(wordAt(frame, 1 + 2 * static_cast<std::size_t>(k)));
        return true;
    }
    if (frame[0] != kChangesFrame) return false;
    std::size_t at = 1;
    while (at < frame.size()) {
        if (at + 4 > frame.size()) return false;
        const unsigned start = wordAt(frame, at);
        const unsigned count = wordAt(frame, at + 2);
        at += 4;
        // Checked before the run's first cell is written: start 1999 with count 1 fits the 2000
        // cells, count 2 does not.
        if (count == 0 || start + count > static_cast<unsigned>(kCellCount) || at + 2 * count > frame.size())
            return false;
        for (unsigned i = 0; i < count; ++i, at += 2) cells[start + i] = static_cast<Cell>(wordAt(frame, at));
    }
    return true;
}

}  // namespace kazoot::server

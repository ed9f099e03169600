/*
 * Decodes the room's binary screen messages into a grid of cells. The first byte picks the kind: a
 * whole screen overwrites the grid and raises the caller's flag, while changes are taken only once
 * that flag is up. Changes are walked twice, first to check every run and then to write them, so a
 * bad last run cannot leave earlier ones applied.
 */
#include "hosts/remote/screen_frame.h"

#include <cstddef>

namespace kazoot {

namespace {

// The two bytes at `at`, little-endian.
std::uint16_t readLittle(std::string_view bytes, std::size_t at) {
    // Without the unsigned casts a byte of 0x80 or more could be sign-extended and spoil the other
    // half. Bytes 34 12 (hex) give 0x1234.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

constexpr std::size_t kCellBytes = 2;
constexpr std::size_t kRunHeaderBytes = 4;  // start and count

// Whether every run of a changes message fits the screen and the message.
bool changesFit(std::string_view runs) {
    std::size_t at = 0;
    while (at < runs.size()) {
        if (runs.size() - at < kRunHeaderBytes) return false;
        const std::size_t start = readLittle(runs, at);
        const std::size_t count = readLittle(runs, at + 2);
        at += kRunHeaderBytes;
        // Both numbers are at most 65535, so the sum cannot wrap in size_t. With 2000 cells, start
        // 1999 takes a count of 1 but not 2.
        if (start + count > kCellCount || runs.size() - at < count * kCellBytes) return false;
        at += count * kCellBytes;
    }
    return true;
}

}  // namespace

bool applyScreenFrame(std::string_view message, CellGrid& screen, bool& haveScreen) {
    if (message.empty()) return false;
    const std::string_view body = message.substr(1);
    switch (static_cast<ScreenFrameKind>(static_cast<unsigned char>(message[0]))) {
        case ScreenFrameKind::whole:
            if (body.size() != kCellCount * kCellBytes) return false;
            for (std::size_t i = 0; i < kCellCount; ++i) screen[i] = readLittle(body, i * kCellBytes);
            haveScreen = true;
            return true;
        case ScreenFrameKind::changes: {
            if (!haveScreen || !changesFit(body)) return false;
            std::size_t at = 0;
            while (at < body.size()) {
                const std::size_t start = readLittle(body, at);
                const std::size_t count = readLittle(body, at + 2);
                at += kRunHeaderBytes;
                // No bounds are tested here because changesFit has walked these same runs. `at`
                // moves on with each cell and so ends on the next run's header.
                for (std::size_t i = 0; i < count; ++i, at += kCellBytes) screen[start + i] = readLittle(body, at);
            }
            return true;
        }
    }
    return false;
}

}  // namespace kazoot

#pragma once

// Arbitrary bytes as a stream of keys for a whole session. Printable and
// control bytes are those characters (a line feed is Return, so a text file
// reads as typing); the bytes from 80h are the arrows and the viewer's keys,
// or, from E0h, an extended key whose scan code is the next byte; 7Fh holds
// the keys after it back by a second and a half, long enough for a pause or
// the credits to pass. A first byte of FFh makes the printer fail.

#include <array>
#include <cstdint>
#include <span>

#include "console/pc_keys.h"
#include "hosts/scripted/scripted_host.h"

namespace kazoot::fuzz {

constexpr std::uint8_t kGapByte = 0x7F;
constexpr double kGapSeconds = 1.5;
constexpr std::uint8_t kFirstNamedKeyByte = 0x80;
constexpr std::uint8_t kFirstRawScanByte = 0xE0;
constexpr std::uint8_t kPrinterFailsByte = 0xFF;

// Scan codes of the keys the game's screens know.
constexpr std::array<std::uint8_t, 10> kNamedScanCodes = {
    scan::up,  scan::down,   scan::left,     scan::right,  scan::home,
    scan::end, scan::pageUp, scan::pageDown, scan::insert, scan::del,
};

// Script the keys of `bytes` on `host`; true when the printer is to fail.
inline bool scriptKeys(ScriptedHost& host, std::span<const std::uint8_t> bytes) {
    bool printerFails = false;
    std::size_t i = 0;
    if (!bytes.empty() && bytes[0] == kPrinterFailsByte) {
        printerFails = true;
        i = 1;
    }
    double at = 0.0;
    for (; i < bytes.size(); ++i) {
        const std::uint8_t b = bytes[i];
        if (b == kGapByte) {
            at += kGapSeconds;
        } else if (b < kFirstNamedKeyByte) {
            host.pressAt(at, HostKey{false, b == '\n' ? std::uint8_t{'\r'} : b});
        } else if (b < kFirstRawScanByte) {
            host.pressAt(at, HostKey{true, kNamedScanCodes[(b - kFirstNamedKeyByte) % kNamedScanCodes.size()]});
        } else if (i + 1 < bytes.size()) {
            host.pressAt(at, HostKey{true, bytes[++i]});
        }
    }
    return printerFails;
}

}  // namespace kazoot::fuzz

#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"

namespace kazoot {

// A byte sequence the terminal's description names for a key, with the PC
// key it stands for.
struct KnownSequence {
    std::string bytes;
    HostKey key;
};

// How long the decoder holds bytes back, waiting for the rest of a sequence.
struct EscapeWait {
    // After a lone ESC, before it counts as the Escape key. 100 ms is the wait
    // editors use for a key sequence (vim's ttimeoutlen in its defaults):
    // quick to a typist, longer than the gap ordinary network lag puts into
    // an arrow key's bytes.
    double aloneSeconds = 0.1;
    // Between the bytes of a sequence that has begun (ESC [ or ESC O seen):
    // nobody types those by hand, so waiting longer costs nothing. 500 ms is
    // tmux's escape-time.
    double sequenceSeconds = 0.5;
};

// The wait for a terminal whose user set ESCDELAY (milliseconds, as curses
// reads it) to `escdelay`; null, empty or not a number gives the default. A
// longer ESCDELAY lengthens the wait within a sequence too.
EscapeWait escapeWaitFor(const char* escdelay);

// Turns the bytes a terminal sends into the PC's keys. Every escape sequence
// is consumed whole: CSI (ESC [ ..., or the one byte 0x9B) and SS3 (ESC O
// ...) with any parameters, whatever the terminal description lists; those
// the PC keyboard has become its keys (arrows, Home, End, Insert, Delete,
// the Page keys, F1-F12, with Shift, Ctrl and Alt; Shift+Tab; the keypad's
// keys), the rest are dropped, mouse reports of every form with their
// coordinates. Control strings (OSC, DCS, SOS, PM, APC: a terminal's replies)
// are dropped whole up to their terminator.
// ESC and a character is Alt with that character, unless the terminal
// description names the pair for a key (ESC Tab, Shift+Tab on the Linux
// console). Text is UTF-8.
//
// Pure: the caller says when bytes arrived and asks again when `deadline`
// has passed, so a test can split a sequence at any point and at any lag.
class KeyDecoder {
public:
    explicit KeyDecoder(std::vector<KnownSequence> known = {}, EscapeWait wait = {});

    // Take bytes that arrived at `nowSeconds` (any steady clock); the keys
    // they complete go to the back of `keys`, in order.
    void feed(std::string_view bytes, double nowSeconds, std::deque<HostKey>& keys);
    // When the bytes held back are to be taken as they stand, if any are held.
    std::optional<double> deadline() const;
    // The wait is over: decode what is held back as it stands (a lone ESC is
    // Escape; an unfinished sequence is dropped).
    void expire(std::deque<HostKey>& keys);
    // Forget what is held back.
    void reset() {
        pending_.clear();
        escapeAloneAt_.reset();
    }

private:
    void drain(bool final, std::deque<HostKey>& keys);

    std::vector<KnownSequence> known_;
    EscapeWait wait_;
    std::string pending_;
    double lastByteAt_ = 0.0;
    std::optional<double> escapeAloneAt_;  // when the last lone ESC, taken for Escape, arrived
};

}  // namespace kazoot

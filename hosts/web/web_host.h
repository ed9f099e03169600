#pragma once

#include <string>

#include "console/host.h"
#include "console/raster.h"

namespace kazoot {

// The page's clocks: the browser's time of day and performance.now().
class PageClock : public Clock {
public:
    double secondsSinceMidnight() override;
    double steadySeconds() override;
};

// Tones and the bell as square waves on the page's audio clock, back to back.
class PageTones : public ToneOutput {
public:
    void startTone(double frequencyHz, double seconds) override;
    void silence() override;
    // The PC's beep, queued like any tone.
    bool bell() override;
};

// Print jobs through the browser's print dialog: lines are kept until the
// job is finished, then shown as a plain page. A browser cannot report a
// printer failure, so both always report ok, and finish never waits.
class PagePrinter : public Printer {
public:
    PrinterResult send(std::string_view bytes) override;
    PrinterResult finish(const StopRequested& stopRequested) override;

private:
    std::string job_;  // bytes of the job being printed
};

// The host of the web page: the grid drawn on the page's canvas through the
// rasterizer, keys from the page's keyboard events; the page's clock, tones
// and printer are the services it is given.
//
// The page's script (web/page.js) holds the other half: it turns keyboard
// events into PC keys (through webKeyFor) and keeps them in a queue, owns the
// canvas, the audio context and the printed form. Waits hand the browser its
// turn: the program runs under Asyncify, and idle returns to the browser's
// event loop until its deadline, a key or the next blink of the screen.
class WebHost : public Host {
public:
    explicit WebHost(HostServices services);

    // Draws the grid when it differs from what the canvas shows.
    void present(const CellGrid& cells) override;
    // The oldest key the page queued, if any.
    std::optional<HostKey> pollKey() override;
    // Returns to the browser until the deadline or a key; +infinity waits for
    // a key alone (the console asks for that when the game only waits for
    // one, so a tab left alone costs next to nothing). Blinking text is
    // redrawn on its beat meanwhile.
    void idle(double seconds) override;
    // Nothing: the page's bell is a tone.
    void bell() override;
    // Never: the page ends the game only by closing.
    bool stopRequested() override;
    // On the page's status line, until the next key.
    void keyRefused(std::string_view reason) override;

private:
    void draw();

    CellGrid shown_{};
    bool haveShown_ = false;  // the canvas shows shown_
    bool blinking_ = false;   // shown_ looks different in the two blink phases
    bool blinkOn_ = true;     // the phase the canvas shows
    RgbaImage pixels_;        // the canvas's picture, kScreenBytes
};

// The page in a room of kazoot-server: the game runs on the server, and the
// page (web/room.js) shows the cells it sends, drawn as a local game draws
// them. Draws `cells` in the blink phase of the page's clock now and returns
// the seconds until that phase ends, or +infinity when nothing on the screen
// blinks (then no redraw is due until the cells change).
double showRoomScreen(const CellGrid& cells);

}  // namespace kazoot

#pragma once

#include <string>

#include "console/host.h"
#include "console/raster.h"

namespace kazoot {

// The host of the web page: the grid drawn on the page's canvas through the
// rasterizer, keys from the page's keyboard events, tones as square waves on
// the page's audio clock, print jobs through the browser's print dialog.
//
// The page's script (web/page.js) holds the other half: it turns keyboard
// events into PC keys (through webKeyFor) and keeps them in a queue, owns the
// canvas, the audio context and the printed form. Waits hand the browser its
// turn: the program runs under Asyncify, and idle returns to the browser's
// event loop until its deadline, a key or the next blink of the screen.
class WebHost : public Host {
public:
    WebHost();

    // Draws the grid when it differs from what the canvas shows.
    void present(const CellGrid& cells) override;
    // The oldest key the page queued, if any.
    std::optional<HostKey> pollKey() override;
    // Returns to the browser until the deadline or a key; +infinity waits for
    // a key alone (the console asks for that when the game only waits for
    // one, so a tab left alone costs next to nothing). Blinking text is
    // redrawn on its beat meanwhile.
    void idle(double seconds) override;
    double secondsSinceMidnight() override;
    double steadySeconds() override;
    // Tones and the bell queue on the page's audio clock, back to back.
    void startTone(double frequencyHz, double seconds) override;
    void silence() override;
    void bell() override;
    // Lines are kept until the job is finished, then shown in the browser's
    // print dialog as a plain page. A browser cannot report a printer
    // failure, so both always report ok.
    PrinterResult printerSend(std::string_view bytes) override;
    PrinterResult printerFinish() override;

private:
    void draw();

    CellGrid shown_{};
    bool haveShown_ = false;  // the canvas shows shown_
    bool blinking_ = false;   // shown_ looks different in the two blink phases
    bool blinkOn_ = true;     // the phase the canvas shows
    RgbaImage pixels_;        // the canvas's picture, kScreenBytes
    std::string printJob_;    // bytes of the job being printed
};

}  // namespace kazoot

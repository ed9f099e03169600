#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <cmath>
#include <limits>

namespace kazoot {

namespace {

// The page's side of the host, in web/page.js (the object kazootPage).

// Put a 720 x 400 RGBA picture on the canvas; `cells` is the grid it shows.
EM_JS(void, pageShow, (const std::uint8_t* rgba, int rgbaBytes, const Cell* cells, int cellCount, int blinkOn), {
    kazootPage.show(HEAPU8.subarray(rgba, rgba + rgbaBytes), HEAPU16.subarray(cells >> 1, (cells >> 1) + cellCount),
                    blinkOn != 0);
});

// The oldest queued key as (extended << 8) | code, or -1.
EM_JS(int, pageNextKey, (), { return kazootPage.nextKey(); });

// Whether a key is queued; it stays queued.
EM_JS(int, pageHasKey, (), { return kazootPage.hasKey() ? 1 : 0; });

// Back to the browser for up to `ms` milliseconds (Infinity: no limit), or
// until a key is queued.
EM_ASYNC_JS(void, pageWait, (double ms), { await kazootPage.wait(ms); });

// Local time of day in seconds since midnight.
EM_JS(double, pageSecondsSinceMidnight, (), {
    const now = new Date();
    return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() + now.getMilliseconds() / 1000;
});

// A square wave of `hz` for `seconds`, after the tones already queued.
EM_JS(void, pageTone, (double hz, double seconds), { kazootPage.tone(hz, seconds); });

// Stop every tone now and drop those queued.
EM_JS(void, pageSilence, (), { kazootPage.silence(); });

// Show `length` bytes of printer output (code page 437, lines ended by CR LF)
// in the print dialog.
EM_JS(void, pagePrint, (const char* bytes, int length), { kazootPage.print(HEAPU8.slice(bytes, bytes + length)); });

// Say on the status line why a key did nothing (`length` bytes of ASCII).
EM_JS(void, pageRefused, (const char* text, int length), { kazootPage.refused(UTF8ToString(text, length)); });

// performance.now(): steady, in seconds since the page was opened.
double pageNow() { return emscripten_get_now() / 1000.0; }

}  // namespace

WebHost::WebHost(HostServices services) : Host(services), pixels_(kScreenBytes) {}

// Draw the grid when it is new; blinking text follows the steady clock's beat.
void WebHost::present(const CellGrid& cells) {
    if (haveShown_ && cells == shown_) return;
    shown_ = cells;
    haveShown_ = true;
    blinking_ = hasVisibleBlink(shown_);
    blinkOn_ = blinkShownAt(pageNow());
    draw();
}

// Rasterize what the canvas should show and hand it to the page.
void WebHost::draw() {
    rasterize(shown_, blinkOn_, pixels_);
    pageShow(pixels_.data(), static_cast<int>(pixels_.size()), shown_.data(), kCellCount, blinkOn_ ? 1 : 0);
}

// The oldest queued key, if any.
std::optional<HostKey> WebHost::pollKey() {
    const int key = pageNextKey();
    if (key < 0) return std::nullopt;
    return HostKey{(key & 0x100) != 0, static_cast<std::uint8_t>(key & 0xFF)};
}

// Back to the browser until the deadline or a key, redrawing blinking text on
// its beat. Returns after one wait that was not cut short for a blink: the
// browser's timers may end a wait a little early, and the console's waits
// look at the clock again anyway.
void WebHost::idle(double seconds) {
    double now = pageNow();
    const double deadline = now + seconds;  // +infinity stays +infinity
    for (;;) {
        const double toggle = blinking_ ? nextBlinkToggle(now) : deadline;
        const bool forBlink = toggle < deadline;
        const double wake = forBlink ? toggle : deadline;
        pageWait(std::isinf(wake) ? wake : (wake - now) * 1000.0);
        now = pageNow();
        if (blinking_ && blinkShownAt(now) != blinkOn_) {
            blinkOn_ = !blinkOn_;
            draw();
        }
        if (!forBlink || now >= deadline || pageHasKey() != 0) return;
    }
}

void WebHost::bell() {}

bool WebHost::stopRequested() { return false; }

void WebHost::keyRefused(std::string_view reason) { pageRefused(reason.data(), static_cast<int>(reason.size())); }

double PageClock::secondsSinceMidnight() { return pageSecondsSinceMidnight(); }

double PageClock::steadySeconds() { return pageNow(); }

void PageTones::startTone(double frequencyHz, double seconds) { pageTone(frequencyHz, seconds); }

void PageTones::silence() { pageSilence(); }

bool PageTones::bell() {
    pageTone(kBellFrequencyHz, kBellSeconds);
    return true;
}

double showRoomScreen(const CellGrid& cells) {
    const double now = pageNow();
    const bool blinkOn = blinkShownAt(now);
    const RgbaImage pixels = rasterize(cells, blinkOn);
    pageShow(pixels.data(), static_cast<int>(pixels.size()), cells.data(), kCellCount, blinkOn ? 1 : 0);
    if (!hasVisibleBlink(cells)) return std::numeric_limits<double>::infinity();
    return nextBlinkToggle(now) - now;
}

PrinterResult PagePrinter::send(std::string_view bytes) {
    job_ += bytes;
    return {};
}

// The whole form at once, so the dialog shows one page.
PrinterResult PagePrinter::finish(const StopRequested&) {
    if (job_.empty()) return {};
    pagePrint(job_.data(), static_cast<int>(job_.size()));
    job_.clear();
    return {};
}

}  // namespace kazoot

#include "console/console.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "console/control_codes.h"
#include "console/program_exit.h"

namespace kazoot {

namespace {

constexpr int kTextWindowLastRow = 24;          // rows 1-24 scroll; row 25 never moves
constexpr int kLineFull = 81;                   // the column after a character went into column 80
constexpr int kZoneWidth = 14;                  // print zones start at columns 1, 15, 29, 43, 57 and 71
constexpr int kLastZoneStart = 57;              // from here on the next zone is on the next line
constexpr double kTicksPerSecond = 18.2;        // the PC timer's clock tick
constexpr double kToneSlackTicks = 1.0 / 16.0;  // a tone counts as ended this close to its end
constexpr double kFatalPauseSeconds = 0.3;      // "a fraction of a second" before the report's key wait
constexpr double kForever = std::numeric_limits<double>::infinity();  // idle until a key or an event
constexpr long long kDayHundredths = 8'640'000;                       // hundredths of a second in a day
constexpr double kClockMargin = 1e-6;  // past a hundredth's start, so the reading has surely moved on

// The text of a printer failure, as the fatal error report names it.
const char* printerErrorText(PrinterStatus status) {
    switch (status) {
        case PrinterStatus::unavailable: return "Device unavailable";
        case PrinterStatus::timeout: return "Device timeout";
        case PrinterStatus::outOfPaper: return "Out of paper";
        case PrinterStatus::fault: return "Device fault";
        case PrinterStatus::ok:
        case PrinterStatus::ioError: break;
    }
    return "Device I/O error";
}

}  // namespace

Console::Console(Host& host) : host_(host) { grid_.fill(static_cast<Cell>(32 | (attribute() << 8))); }

void Console::setTextMode() {}

std::uint8_t Console::attribute() const {
    return static_cast<std::uint8_t>((foreground_ >= 16 ? 0x80 : 0) + (background_ % 8) * 16 + foreground_ % 16);
}

// End with "Illegal function call" unless an argument was in range.
void Console::checkRange(bool ok) {
    if (!ok) {
        fatalError("Illegal function call", FaultPlace::console,
                   "Kazoot stopped: a screen or sound operation was given a value out of range.");
    }
}

void Console::clearScreen() {
    grid_.fill(static_cast<Cell>(32 | (attribute() << 8)));
    row_ = 1;
    column_ = 1;
}

void Console::setColor(std::optional<int> foreground, std::optional<int> background) {
    checkRange(!foreground || (*foreground >= 0 && *foreground <= 31));
    checkRange(!background || (*background >= 0 && *background <= 15));
    if (foreground) foreground_ = *foreground;
    if (background) background_ = *background;
}

void Console::setCursor(std::optional<int> row, std::optional<int> column) {
    checkRange(!row || (*row >= 1 && *row <= kRows));
    checkRange(!column || (*column >= 1 && *column <= kColumns));
    if (row) row_ = *row;
    if (column) column_ = *column;
}

int Console::cursorColumn() const { return column_ == kLineFull ? 1 : column_; }

int Console::charAt(int row, int column) {
    checkRange(row >= 1 && row <= kRows && column >= 1 && column <= kColumns);
    int code = grid_[index(row, column)] & 0xFF;
    return code == 0 ? 32 : code;
}

void Console::setGridByte(int k, std::uint8_t value) {
    if (k < 0 || k >= 2 * kCellCount) return;
    Cell& cell = grid_[k / 2];
    cell =
        (k % 2 == 0) ? static_cast<Cell>((cell & 0xFF00) | value) : static_cast<Cell>((cell & 0x00FF) | (value << 8));
}

// Blank rows first to last in the current attribute.
void Console::blankRows(int firstRow, int lastRow) {
    const Cell blank = static_cast<Cell>(32 | (attribute() << 8));
    std::fill(grid_.begin() + index(firstRow, 1), grid_.begin() + index(lastRow, kColumns) + 1, blank);
}

// Move rows 1-24 up one; row 24 comes in blank.
void Console::scrollTextWindow() {
    std::copy(grid_.begin() + kColumns, grid_.begin() + kTextWindowLastRow * kColumns, grid_.begin());
    blankRows(kTextWindowLastRow, kTextWindowLastRow);
}

// Column 1 of the next row, scrolling the text window on its last row.
void Console::lineEnd() {
    column_ = 1;
    if (row_ < kTextWindowLastRow) {
        ++row_;
    } else {
        row_ = kTextWindowLastRow;
        scrollTextWindow();
    }
}

// Store a glyph at the cursor and advance, after a pending line end.
void Console::putGlyph(std::uint8_t code) {
    if (column_ == kLineFull) lineEnd();
    grid_[index(row_, column_)] = static_cast<Cell>(code | (attribute() << 8));
    ++column_;
}

// Print one character: control codes act, every other code is a glyph.
void Console::printCharacter(std::uint8_t code) {
    switch (printedAction(code)) {
        case PrintedAction::bell: beep(); break;
        case PrintedAction::tab: do { putGlyph(32);
            } while ((column_ - 1) % 8 != 0);
            break;
        case PrintedAction::lineEnd: lineEnd(); break;
        case PrintedAction::home:
            row_ = 1;
            column_ = 1;
            break;
        case PrintedAction::formFeed:  // the text window only
            blankRows(1, kTextWindowLastRow);
            row_ = 1;
            column_ = 1;
            break;
        case PrintedAction::right:
            if (column_ >= kColumns) {
                if (row_ < kTextWindowLastRow) {
                    ++row_;
                    column_ = 1;
                } else {
                    column_ = kColumns;
                }
            } else {
                ++column_;
            }
            break;
        case PrintedAction::left:
            if (column_ == kLineFull) {
                column_ = kColumns;
            } else if (column_ > 1) {
                --column_;
            } else if (row_ >= 2 && row_ <= kTextWindowLastRow) {
                --row_;
                column_ = kColumns;
            }
            break;
        case PrintedAction::up:
            if (row_ >= 2 && row_ <= kTextWindowLastRow) --row_;
            break;
        case PrintedAction::down:
            if (row_ < kTextWindowLastRow) ++row_;
            break;
        case PrintedAction::glyph: putGlyph(code); break;
    }
}

// Print a text at the cursor, moving to a new line first if it does not fit.
void Console::printText(std::string_view text, Ending ending) {
    const int length = static_cast<int>(text.size());
    if (column_ > 1 && length > kLineFull - column_) lineEnd();
    for (char ch : text) printCharacter(static_cast<std::uint8_t>(ch));
    switch (ending) {
        case Ending::lineEnd: lineEnd(); break;
        case Ending::stay: break;
        case Ending::nextZone:
            if (column_ >= kLastZoneStart) {
                lineEnd();
            } else {
                for (int blanks = kZoneWidth - (column_ - 1) % kZoneWidth; blanks > 0; --blanks) putGlyph(32);
            }
            break;
    }
}

void Console::printNumber(double value, Ending ending) {
    const long long magnitude = std::llround(std::fabs(value));
    std::string text = (value < 0 && magnitude != 0) ? "-" : " ";
    text += std::to_string(magnitude);
    text += ' ';
    printText(text, ending);
}

void Console::tabTo(int n) {
    const int target = n >= 1 ? (n - 1) % kColumns + 1 : 1;
    if (target >= column_) {
        for (int i = column_; i < target; ++i) putGlyph(32);
    } else {
        lineEnd();
        for (int i = 1; i < target; ++i) putGlyph(32);
    }
}

void Console::present() { host_.present(grid_); }

// Every key the game reads comes through here: the keyboard's, or while a
// key source plays, the source's and the keyboard's keys it lets through.
std::optional<HostKey> Console::takeKey() {
    if (keySource_ == nullptr) return host_.pollKey();
    while (const std::optional<HostKey> key = host_.pollKey()) {
        if (keySource_->letsThrough(*key)) return key;
    }
    return keySource_->strike(host_.clock().steadySeconds());
}

// A wait of `seconds` cut to the key source's next key, if one plays.
double Console::idleLimit(double seconds) {
    if (keySource_ == nullptr) return seconds;
    return std::min(seconds, std::max(0.0, keySource_->nextStrikeAt() - host_.clock().steadySeconds()));
}

std::optional<HostKey> Console::readKey() { return takeKey(); }

// One slice of the idle work, if there is any, then the host's turn; false
// when there was none to do.
bool Console::runIdleWork() {
    if (!idleWork_) return false;
    if (idleWork_()) idleWork_ = nullptr;
    host_.idle(0);
    return true;
}

HostKey Console::waitForKey() {
    for (;;) {
        if (const std::optional<HostKey> key = takeKey()) return *key;
        present();
        if (runIdleWork()) continue;
        host_.idle(idleLimit(kForever));
    }
}

std::optional<HostKey> Console::waitForKeyUntil(float start, float end) {
    if (const std::optional<HostKey> key = takeKey()) return key;
    present();
    const double left = secondsUntilClockReads(start, end);
    if (left > 0 && !runIdleWork()) host_.idle(idleLimit(left));
    return readKey();
}

// Real seconds from now until timeOfDay, a reading below `start` taken a day
// later, first reads `end` or more; 0 when it already does.
double Console::secondsUntilClockReads(float start, float end) {
    const double now = host_.clock().secondsSinceMidnight();
    const auto readingAt = [](long long hundredths) {  // what timeOfDay reads then, counted on past midnight
        const bool nextDay = hundredths >= kDayHundredths;
        const double ofDay = static_cast<double>(nextDay ? hundredths - kDayHundredths : hundredths) / 100.0;
        const float reading = static_cast<float>(std::min(ofDay, 86399.99));
        return nextDay ? reading + 86400.0f : reading;
    };
    const long long nowHundredths = static_cast<long long>(std::floor(now * 100.0));
    const bool pastMidnight = readingAt(nowHundredths) < start;
    const double nowOnStartsDay = now + (pastMidnight ? 86400.0 : 0.0);
    // A float reading lies within half a hundredth of its hundredth, so the
    // first one to reach `end` is at most a few hundredths below end x 100.
    long long first = static_cast<long long>(std::floor(static_cast<double>(end) * 100.0)) - 3;
    while (readingAt(first) < end) ++first;
    return std::max(0.0, static_cast<double>(first) / 100.0 + kClockMargin - nowOnStartsDay);
}

float Console::timeOfDay() {
    double seconds = std::floor(host_.clock().secondsSinceMidnight() * 100.0) / 100.0;
    seconds = std::clamp(seconds, 0.0, 86399.99);
    return static_cast<float>(seconds);
}

void Console::delay(double seconds) {
    present();
    const double end = host_.clock().steadySeconds() + seconds;
    for (double now = host_.clock().steadySeconds(); now < end; now = host_.clock().steadySeconds())
        host_.idle(end - now);
}

void Console::seedRandom(double value) { random_.seed(value); }

float Console::randomUnit() { return random_.next(); }

// Hold the caller until the steady clock reaches `time`, showing the grid.
void Console::waitForTonesBefore(double time) {
    present();
    for (double now = host_.clock().steadySeconds(); now < time; now = host_.clock().steadySeconds())
        host_.idle(time - now);
}

// Queue a tone; hold the caller only until the tone before it has ended.
void Console::playTone(double frequencyHz, double durationTicks) {
    checkRange(frequencyHz >= 37 && frequencyHz <= 32767);
    checkRange(durationTicks >= 0 && durationTicks < 65536);
    if (durationTicks == 0) {
        host_.toneOutput().silence();
        toneEndsAt_ = host_.clock().steadySeconds();
        return;
    }
    waitForTonesBefore(toneEndsAt_ - kToneSlackTicks / kTicksPerSecond);
    const double seconds = durationTicks / kTicksPerSecond;
    const double start = std::max(host_.clock().steadySeconds(), toneEndsAt_);
    host_.toneOutput().startTone(frequencyHz, seconds);
    toneEndsAt_ = start + seconds;
    bellRingsLast_ = false;
}

// After any tone still sounding, sound the bell; the bell occupies the tone
// generator for its length, so a tone after it follows it. A beep while the
// bell rings is already heard.
void Console::beep() {
    if (bellRingsLast_ && host_.clock().steadySeconds() < toneEndsAt_) return;
    waitForTonesBefore(toneEndsAt_ - kToneSlackTicks / kTicksPerSecond);
    const double start = std::max(host_.clock().steadySeconds(), toneEndsAt_);
    if (!host_.toneOutput().bell()) host_.bell();  // no sound for it: the display's own bell
    toneEndsAt_ = start + kBellSeconds;
    bellRingsLast_ = true;
}

void Console::printerLine(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() + 4);
    for (char ch : text) {
        bytes += ch;
        ++printerColumn_;
        if (static_cast<unsigned char>(ch) >= 32 && printerColumn_ >= kColumns) {
            bytes += "\r\n";
            printerColumn_ = 0;
        }
    }
    bytes += "\r\n";
    printerColumn_ = 0;
    PrinterResult result = host_.printer().send(bytes);
    if (result.status != PrinterStatus::ok) {
        fatalError(printerErrorText(result.status), FaultPlace::printer, std::move(result.detail));
    }
}

void Console::finishPrintJob() {
    PrinterResult result = host_.printer().finish([this] { return host_.stopRequested(); });
    // A stop that came while the job was out ends the game here.
    if (result.status != PrinterStatus::ok && host_.stopRequested()) present();
    if (result.status != PrinterStatus::ok) {
        fatalError(printerErrorText(result.status), FaultPlace::printer, std::move(result.detail));
    }
}

void Console::endProgram() {
    host_.toneOutput().silence();
    present();
    throw ProgramExit{0, {}};
}

void Console::fatalError(std::string_view text, FaultPlace place, std::string detail) {
    host_.toneOutput().silence();
    toneEndsAt_ = host_.clock().steadySeconds();
    const auto where = static_cast<std::uint32_t>(place);
    char address[10];
    std::snprintf(address, sizeof address, "%04X:%04X", (where >> 16) & 0xFFFF, where & 0xFFFF);

    printText("", Ending::lineEnd);
    printText(text, Ending::stay);
    printText(" in ", Ending::stay);
    printText("module ", Ending::stay);
    printText("KAZOOT  ", Ending::stay);
    printText(" at address ", Ending::stay);
    printText(address, Ending::lineEnd);
    printText("", Ending::lineEnd);
    printText("Hit any key to return to system", Ending::stay);
    delay(kFatalPauseSeconds);
    while (readKey()) {
    }
    waitForKey();
    printText("", Ending::lineEnd);
    present();
    if (detail.empty()) detail = "Kazoot stopped: " + std::string(text) + ".";
    throw ProgramExit{1, std::move(detail)};
}

}  // namespace kazoot

#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"
#include "console/key_source.h"
#include "console/random.h"

namespace kazoot {

// How a printed text ends.
enum class Ending {
    lineEnd,   // go to column 1 of the next row (scrolling rows 1-24 on row 24)
    stay,      // leave the cursor right after the text
    nextZone,  // on to the next print zone (columns 1, 15, 29, 43, 57, 71)
};

// Where a fatal error report says it happened: shown as "SSSS:OOOO".
// The high half names the part of the game, the low half the operation.
enum class FaultPlace : std::uint32_t {
    console = 0x1000'0001,  // an argument out of range
    imageLoader = 0x1200'0010,
    printer = 0x1100'0020,
};

// A picture file's bytes as the program carries them inside, by its file name.
struct BuiltInPicture {
    std::string name;
    std::string bytes;
};

// The PC text console the whole game draws, reads keys, times, rolls and
// sounds through: a 25 x 80 cell grid with a print position and current
// colours, keys (read at once or waited for), the time of day, the random source,
// the tone generator, the line printer and the fatal error report.
//
// The grid is the one model of the screen; the host only shows it. Every
// wait presents the grid first, then waits through the host.
class Console {
public:
    explicit Console(Host& host);
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // --- screen and printing -------------------------------------------------

    // Switch to the 80 x 25 colour text mode, as the game does first. It does
    // nothing: the grid is always that mode, and every host shows it so.
    void setTextMode();
    // Blank all 25 rows in the current attribute; cursor to row 1, column 1.
    void clearScreen();
    // Set the current colours: foreground 0-31 (16 and up blink), background
    // 0-15 (8 and up show as 0-7). A value left out keeps its value.
    void setColor(std::optional<int> foreground, std::optional<int> background = std::nullopt);
    // Move the cursor: row 1-25, column 1-80; a value left out keeps its value.
    void setCursor(std::optional<int> row, std::optional<int> column);
    // Print a text of code page 437 codes at the cursor.
    void printText(std::string_view text, Ending ending);
    // Print a whole number as sign, digits and one trailing blank.
    void printNumber(double value, Ending ending);
    // Move the print position to column n by printing blanks.
    void tabTo(int column);
    // Character code of a cell, 0-255; a cell holding 0 reads as 32.
    int charAt(int row, int column);
    // Cursor column 1-80 (1 in the line-full state).
    int cursorColumn() const;
    // Cursor row 1-25.
    int cursorRow() const { return row_; }
    // Cursor column 1-81, where 81 is the line-full state.
    int rawCursorColumn() const { return column_; }

    int foreground() const { return foreground_; }
    int background() const { return background_; }
    // The attribute that printing gives a cell now.
    std::uint8_t attribute() const;

    // --- the cell grid, beside printing ---------------------------------------

    const CellGrid& cells() const { return grid_; }
    // Cell (row, column), both counted from 1; the caller keeps them on the screen.
    Cell cell(int row, int column) const { return grid_[index(row, column)]; }
    void setCell(int row, int column, Cell value) { grid_[index(row, column)] = value; }
    // Cell k of the grid counted from 0, k in 0-1999.
    Cell cellAt(int k) const { return grid_[k]; }
    void setCellAt(int k, Cell value) { grid_[k] = value; }
    // Byte k (0-3999) of the grid in its PC layout: even bytes characters,
    // odd bytes attributes.
    void setGridByte(int k, std::uint8_t value);

    // --- keys, time, pauses ----------------------------------------------------

    // Keys come as the host delivered them (HostKey: an ordinary key's code,
    // or an extended key's scan code; named in console/pc_keys.h). Each of
    // the three calls says how long it may wait; the two that wait show the
    // grid first.

    // The oldest key waiting, or none. Never waits.
    std::optional<HostKey> readKey();
    // The oldest key; with none waiting, sleeps until one comes.
    HostKey waitForKey();
    // The oldest key; with none waiting, sleeps until one comes or the time
    // of day (read as timeOfDay reads it, a reading below `start` taken a day
    // later) first reaches `end`, and then gives none if no key came: how a
    // timed pause waits.
    std::optional<HostKey> waitForKeyUntil(float start, float end);
    // Seconds since midnight with hundredths, single precision.
    float timeOfDay();
    // Show the grid and hold the program for `seconds` without reading keys
    // (keys struck meanwhile wait). Paces animations.
    void delay(double seconds);
    // Show the grid now (every wait does this by itself).
    void present();

    // Take the game's keys from `source` (a computer player's turn) until
    // set back to null. Meanwhile the keyboard's keys are read and dropped,
    // but for those the source lets through (the play field's quit keys, so
    // a person can still quit; Ctrl+C and the host's own ways out stay the
    // host's). The source is not owned.
    void setKeySource(KeySource* source) { keySource_ = source; }
    KeySource* keySource() const { return keySource_; }

    // Work to do while the game waits for a key: each call does a slice of a
    // few milliseconds and says whether all is done. The waits run slices,
    // giving the host its turn between them, until a key comes or the work is
    // done, so the screen never stalls for it.
    void setIdleWork(std::function<bool()> work) { idleWork_ = std::move(work); }
    bool hasIdleWork() const { return static_cast<bool>(idleWork_); }

    // --- random numbers --------------------------------------------------------

    // Reseed from a value, keeping the low byte of the state.
    void seedRandom(double value);
    // Next number r, 0 <= r < 1.
    float randomUnit();
    std::uint32_t randomState() const { return random_.state(); }
    void setRandomState(std::uint32_t state) { random_.setState(state); }

    // --- sound -------------------------------------------------------------------

    // Queue a tone of `frequencyHz` (37-32767) for `durationTicks` clock ticks
    // (18.2 a second). Holds the caller until the tone before it has ended;
    // duration 0 silences at once.
    void playTone(double frequencyHz, double durationTicks);
    // After any tone still sounding, sound the console bell. A beep while the
    // bell still rings joins it: a burst of them (a paste of refused keys)
    // rings on and holds the game no longer than one bell.
    void beep();
    // Tell the host why a key did nothing, for it to say outside the screen
    // (see Host::keyRefused). Sounds nothing and changes no cell.
    void explainRefusal(std::string_view reason) { host_.keyRefused(reason); }
    // Steady-clock time at which the last queued tone (or bell) ends.
    double toneEndsAt() const { return toneEndsAt_; }

    // --- printer -----------------------------------------------------------------

    // Send a text and a line end to the printer, wrapping after 80 characters.
    void printerLine(std::string_view text);
    // Hand the lines sent so far to the printer as one job.
    void finishPrintJob();

    // --- leaving -------------------------------------------------------------------

    // Silence any tone and end the program normally; the screen keeps its cells.
    [[noreturn]] void endProgram();
    // The fatal error report: writes `text` with module and place at the
    // cursor, waits for a key and ends the program with status 1. `detail`
    // says in a person's words what went wrong; it goes to standard error
    // once the terminal is restored.
    [[noreturn]] void fatalError(std::string_view text, FaultPlace place = FaultPlace::console,
                                 std::string detail = {});

    // --- files -----------------------------------------------------------------------

    // The folder the screen pictures are read from, and what a report of a
    // missing picture says was looked in (the folder, unless the search for
    // it looked in more places and found none).
    const std::filesystem::path& imageFolder() const { return imageFolder_; }
    const std::string& imageFoldersLookedIn() const { return lookedIn_; }
    void setImageFolder(std::filesystem::path folder, std::string lookedIn = {}) {
        lookedIn_ = lookedIn.empty() ? folder.string() : std::move(lookedIn);
        imageFolder_ = std::move(folder);
    }
    // Pictures the program carries inside, read in place of the image
    // folder's files (the web page has no files); the caller keeps them.
    const std::vector<BuiltInPicture>* builtInPictures() const { return builtInPictures_; }
    void setBuiltInPictures(const std::vector<BuiltInPicture>* pictures) { builtInPictures_ = pictures; }

private:
    static int index(int row, int column) { return (row - 1) * kColumns + (column - 1); }
    void putGlyph(std::uint8_t code);
    void printCharacter(std::uint8_t code);
    void lineEnd();
    void scrollTextWindow();
    void blankRows(int firstRow, int lastRow);
    std::optional<HostKey> takeKey();
    double idleLimit(double seconds);
    bool runIdleWork();
    void waitForTonesBefore(double time);
    double secondsUntilClockReads(float start, float end);
    void checkRange(bool ok);

    Host& host_;
    CellGrid grid_{};
    int row_ = 1;
    int column_ = 1;  // 81 is the line-full state
    int foreground_ = 7;
    int background_ = 0;
    RandomSource random_;
    double toneEndsAt_ = 0.0;     // on the host's steady clock
    int printerColumn_ = 0;       // characters since the printer's last line end
    bool bellRingsLast_ = false;  // the last sound queued is the bell
    std::filesystem::path imageFolder_{"."};
    std::string lookedIn_{"."};
    const std::vector<BuiltInPicture>* builtInPictures_ = nullptr;
    KeySource* keySource_ = nullptr;  // while set, the keys come from it
    std::function<bool()> idleWork_;  // slices of work for the waits
};

}  // namespace kazoot

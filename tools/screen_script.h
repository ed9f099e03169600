#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"
#include "hosts/scripted/scripted_host.h"

namespace kazoot::picture {

// A key script that cannot be read.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One step of a key script.
struct ScriptStep {
    enum class Kind {
        key,    // strike `key`
        wait,   // let `seconds` more of the game's time pass before the next step
        shot,   // keep the screen as it stands, under the name `text`
        until,  // wait until the screen shows `text` (code page 437 codes)
    };
    Kind kind = Kind::key;
    HostKey key;
    double seconds = 0;
    std::string text;
    friend bool operator==(const ScriptStep&, const ScriptStep&) = default;
};

// Read a key script: each character is a key; a name in braces is a named key
// ({Return} {Enter} {Space} {Esc} {Backspace} {Tab} {Up} {Down} {Left} {Right}
// {Home} {End} {PgUp} {PgDn} {Ins} {Del} {F1}-{F12}, any case), or a step:
// {wait SECONDS}, {shot FILE}, {until TEXT}. "{{" is the key "{".
std::vector<ScriptStep> parseKeyScript(std::string_view script);

// A screen kept by a {shot} step.
struct Shot {
    std::string name;
    CellGrid cells;
};

// How a scripted game went: the screen after the last step, and the shots.
struct ScriptRun {
    CellGrid finalScreen{};
    std::vector<Shot> shots;
    bool gameEnded = false;  // the game ended before the script did
};

// What to play.
struct PlayScript {
    std::vector<ScriptStep> steps;
    double startSecondsSinceMidnight = 36000.0;  // the time of day, which seeds the dice
    double settleSeconds = 2.0;                  // how long a screen stays unchanged before the next step
    std::filesystem::path imageFolder;
};

// Play the game from its start on the scripted host, as a player who waits
// for each screen to stand still for `settleSeconds` of the game's time
// before the next step. An {until} step waits for its text instead, and the
// shots right after it keep the screen that first showed the text. Throws
// ScriptError when the game stops changing while an {until} waits in vain.
ScriptRun playScript(const PlayScript& play);

// The time of day "HH:MM" or "HH:MM:SS[.hh]" in seconds since midnight.
double parseTimeOfDay(std::string_view text);

}  // namespace kazoot::picture

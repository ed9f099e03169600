/*
 * Plays a key script against the real game by standing in for its host. parseKeyScript turns the
 * text into steps, and playScript hands them to a SettlingHost and starts the game, which then
 * runs until an exception ends it. While it runs, control comes back through the host's calls:
 * present() notes when the picture last changed and passes {until} steps, idle() takes the next
 * steps once the picture has settled, and pollKey() delivers the key they left. These calls share
 * the position in the script, the time of the last change and the one waiting key. parseTimeOfDay
 * stands apart and reads a start time.
 */
#include "tools/screen_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "console/console.h"
#include "console/cp437.h"
#include "console/pc_keys.h"
#include "console/program_exit.h"
#include "console/utf8.h"
#include "flow/startup.h"
#include "rules/game_state.h"

namespace kazoot::picture {

namespace {

// The keys a script names, by their lower-case names.
struct NamedKey {
    std::string_view name;
    HostKey key;
};

// The result is dereferenced unchecked, so this is meant just for names that pcKey knows.
HostKey extended(PcKeyName name) { return *pcKey(name); }

const std::vector<NamedKey>& namedKeys() {
    // Built on the first call and kept for the rest of the run, so an iterator into the table
    // stays valid.
    static const std::vector<NamedKey> keys = [] {
        std::vector<NamedKey> table = {
            {"return", {false, ascii::enter}},
            {"enter", {false, ascii::enter}},
            {"space", {false, ' '}},
            {"esc", {false, ascii::escape}},
            {"escape", {false, ascii::escape}},
            {"backspace", {false, ascii::backspace}},
            {"tab", {false, ascii::tab}},
            {"up", extended(PcKeyName::up)},
            {"down", extended(PcKeyName::down)},
            {"left", extended(PcKeyName::left)},
            {"right", extended(PcKeyName::right)},
            {"home", extended(PcKeyName::home)},
            {"end", extended(PcKeyName::end)},
            {"pgup", extended(PcKeyName::pageUp)},
            {"pageup", extended(PcKeyName::pageUp)},
            {"pgdn", extended(PcKeyName::pageDown)},
            {"pagedown", extended(PcKeyName::pageDown)},
            {"ins", extended(PcKeyName::insert)},
            {"insert", extended(PcKeyName::insert)},
            {"del", extended(PcKeyName::del)},
            {"delete", extended(PcKeyName::del)},
        };
        static const std::string_view fNames[] = {"f1", "f2", "f3", "f4",  "f5",  "f6",
                                                  "f7", "f8", "f9", "f10", "f11", "f12"};
        for (int n = 0; n < 12; ++n) {
            // Counts on PcKeyName listing f1 to f12 one after another: n = 9 gives f1 + 9, which
            // has to be the key of "f10".
            table.push_back({fNames[n], extended(static_cast<PcKeyName>(static_cast<int>(PcKeyName::f1) + n))});
        }
        return table;
    }();
    return keys;
}

// Steps of each kind.
ScriptStep keyStep(HostKey key) { return {ScriptStep::Kind::key, key, 0, {}}; }
ScriptStep waitStep(double seconds) { return {ScriptStep::Kind::wait, {}, seconds, {}}; }

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    // The cast to unsigned char matters: std::tolower is undefined for a negative char, which a
    // byte above 127 can be.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return lower;
}

// The code page 437 codes of a UTF-8 text; a character the code page lacks
// is refused.
std::string toCodes(std::string_view utf8) {
    const std::optional<std::u32string> points = utf8DecodeAll(utf8);
    if (!points) throw ScriptError("the text is not UTF-8");
    std::string codes;
    for (const char32_t point : *points) {
        const auto code = unicodeToCp437(point);
        if (!code) throw ScriptError("the screen cannot show a character of \"" + std::string(utf8) + "\"");
        codes += static_cast<char>(*code);
    }
    return codes;
}

// Whether one row of the grid holds the codes.
bool showsText(const CellGrid& cells, const std::string& codes) {
    for (int row = 0; row < kRows; ++row) {
        std::string line;
        for (int column = 0; column < kColumns; ++column) {
            // The low byte of a cell is its character, so the colours play no part in the
            // comparison. The cast is the same as in toCodes, which makes codes above 127 compare
            // equal.
            line += static_cast<char>(cells[row * kColumns + column] & 0xFF);
        }
        // Rows are searched one at a time, so a text that runs on from the end of one row to the
        // next is not found.
        if (line.find(codes) != std::string::npos) return true;
    }
    return false;
}

// The script has been played to its end.
struct ScriptDone {};

// The scripted host with a player who waits for the screen to settle.
class SettlingHost : public ScriptedHost {
public:
    SettlingHost(const PlayScript& play, ScriptRun& run)
        : ScriptedHost(play.startSecondsSinceMidnight),
          steps_(play.steps),
          settleSeconds_(play.settleSeconds),
          run_(run) {
        setIdleLimit(std::numeric_limits<double>::infinity());
    }

    void present(const CellGrid& cells) override {
        // Has to come before the base class's present(), which replaces the picture compared with
        // here. Drawing the same picture again does not restart the settling time, while the first
        // picture counts as a change whatever it holds.
        if (cells != presented() || presentCount() == 0) lastChange_ = now();
        ScriptedHost::present(cells);
        // An {until} is passed here and not in idle(), so that shots right after it catch the
        // first picture with the text, before the game can draw over it.
        if (next_ < steps_.size() && steps_[next_].kind == ScriptStep::Kind::until &&
            showsText(cells, steps_[next_].text)) {
            ++next_;
            while (next_ < steps_.size() && steps_[next_].kind == ScriptStep::Kind::shot) keepShot();
        }
    }

    // Hands the key out once and empties the slot, so the next poll finds nothing until
    // takeSteps() fills it again.
    std::optional<HostKey> pollKey() override { return std::exchange(pending_, std::nullopt); }

    void idle(double seconds) override {
        // The later of two moments counts. With the last change at 10 s and 2 s to settle, steps
        // are due at 12 s; a {wait 5} taken then moves that to 17 s.
        const double settledAt = std::max(lastChange_ + settleSeconds_, holdUntil_);
        // A key the game has not fetched yet blocks further steps, since the next key would
        // overwrite it.
        if (!pending_ && now() >= settledAt) {
            takeSteps();
            if (pending_) return;
        }
        if (now() - lastChange_ > kGiveUpSeconds) {
            throw ScriptError("the screen stopped changing while waiting for \"" + steps_[next_].text + "\"");
        }
        // Wake for the moment the screen counts as settled; the game's
        // time never runs to infinity.
        const double toSettle = settledAt > now() ? settledAt - now() : settleSeconds_;
        // A long sleep is cut short at the settling moment: at 11.5 s, due at 12 s and asked for 3
        // s, just 0.5 s pass, and the game's next idle() takes the steps.
        ScriptedHost::idle(std::min(seconds, toSettle));
    }

private:
    // Two minutes of the game's time with nothing new: far longer than any
    // pause or tune of the game, short enough to say so at once.
    static constexpr double kGiveUpSeconds = 120.0;

    void keepShot() {
        run_.shots.push_back({steps_[next_].text, presented()});
        ++next_;
    }

    // The steps due now that the screen has settled, up to the next key.
    void takeSteps() {
        // Shots in a row are taken from one picture without time passing between them; a wait or a
        // key leaves the loop, so what follows it needs a new settling.
        while (next_ < steps_.size()) {
            const ScriptStep& step = steps_[next_];
            switch (step.kind) {
                case ScriptStep::Kind::shot: keepShot(); break;
                case ScriptStep::Kind::wait:
                    holdUntil_ = now() + step.seconds;
                    ++next_;
                    return;
                case ScriptStep::Kind::until: return;  // present() moves on when the text shows
                case ScriptStep::Kind::key:
                    pending_ = step.key;
                    ++next_;
                    lastChange_ = now();  // the next step waits for the key's effect to settle
                    return;
            }
        }
        // Reached one settling after a final key, so the last screen shows that key's effect. The
        // exception unwinds the game's calls up to playScript.
        throw ScriptDone{};
    }

    std::vector<ScriptStep> steps_;
    double settleSeconds_;
    ScriptRun& run_;
    std::size_t next_ = 0;
    double lastChange_ = 0;
    double holdUntil_ = 0;
    std::optional<HostKey> pending_;
};

}  // namespace

std::vector<ScriptStep> parseKeyScript(std::string_view script) {
    std::vector<ScriptStep> steps;
    for (std::size_t at = 0; at < script.size();) {
        if (script[at] != '{') {
            steps.push_back(keyStep(HostKey{false, static_cast<std::uint8_t>(script[at])}));
            ++at;
            continue;
        }
        // Must be tested before the search for "}", or the doubled brace would be taken for the
        // start of a name.
        if (script.substr(at, 2) == "{{") {
            steps.push_back(keyStep(HostKey{false, '{'}));
            at += 2;
            continue;
        }
        const std::size_t close = script.find('}', at);
        if (close == std::string_view::npos) throw ScriptError("a \"{\" without its \"}\"");
        const std::string_view inside = script.substr(at + 1, close - at - 1);
        at = close + 1;
        const std::size_t blank = inside.find(' ');
        const std::string word = lowerCase(inside.substr(0, blank));
        // Just the first blank separates, and the argument keeps its case: "{Until Press a key}"
        // gives the word "until" and the argument "Press a key".
        const std::string_view argument = blank == std::string_view::npos ? "" : inside.substr(blank + 1);
        if (word == "wait") {
            double seconds = -1;
            const auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), seconds);
            // The end check refuses "2s", the negated comparison refuses NaN along with negative
            // numbers, and isfinite refuses "inf", which from_chars accepts.
            if (error != std::errc() || end != argument.data() + argument.size() || !(seconds >= 0) ||
                !std::isfinite(seconds)) {
                throw ScriptError("{wait} needs a number of seconds, not \"" + std::string(argument) + "\"");
            }
            steps.push_back(waitStep(seconds));
        } else if (word == "shot" || word == "until") {
            if (argument.empty()) throw ScriptError("{" + word + "} needs a " + (word == "shot" ? "file" : "text"));
            const bool shot = word == "shot";
            steps.push_back({shot ? ScriptStep::Kind::shot : ScriptStep::Kind::until,
                             {},
                             0,
                             shot ? std::string(argument) : toCodes(argument)});
        } else {
            const auto& keys = namedKeys();
            const auto found =
                std::find_if(keys.begin(), keys.end(), [&](const NamedKey& k) { return k.name == word; });
            if (found == keys.end() || blank != std::string_view::npos) {
                throw ScriptError("no key is called {" + std::string(inside) + "}");
            }
            steps.push_back(keyStep(found->key));
        }
    }
    return steps;
}

ScriptRun playScript(const PlayScript& play) {
    ScriptRun run;
    SettlingHost host(play, run);
    Console console(host);
    console.setImageFolder(play.imageFolder);
    GameState state;
    try {
        // A ScriptError from the host is not caught here and goes on to the caller, so no
        // ScriptRun is returned then.
        startUp(console, state);
    } catch (const ScriptDone&) {
    } catch (const ProgramExit&) {
        run.gameEnded = true;
    }
    run.finalScreen = host.presented();
    return run;
}

double parseTimeOfDay(std::string_view text) {
    int hours = -1, minutes = -1;
    double seconds = 0;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    auto number = [&](auto& value) {
        const auto result = std::from_chars(at, end, value);
        if (result.ec != std::errc()) throw ScriptError("not a time of day: \"" + std::string(text) + "\"");
        at = result.ptr;
    };
    number(hours);
    if (at == end || *at != ':') throw ScriptError("not a time of day: \"" + std::string(text) + "\"");
    ++at;
    number(minutes);
    if (at != end) {
        if (*at != ':') throw ScriptError("not a time of day: \"" + std::string(text) + "\"");
        ++at;
        number(seconds);
    }
    // The sign has to be checked because from_chars reads "-1"; the negated range also refuses NaN
    // as seconds. "14:30:15.5" passes and gives 50400 + 1800 + 15.5 = 52215.5.
    if (at != end || hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || !(seconds >= 0 && seconds < 60)) {
        throw ScriptError("not a time of day: \"" + std::string(text) + "\"");
    }
    return hours * 3600.0 + minutes * 60.0 + seconds;
}

}  // namespace kazoot::picture

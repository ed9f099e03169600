#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/host_choice.h"
#include "app/image_folder.h"
#include "app/options.h"
#include "app/saved_games.h"
#include "console/console.h"
#include "console/host.h"
#include "console/program_exit.h"
#include "flow/run_game.h"
#include "hosts/clock/clock.h"
#include "hosts/remote/room_client.h"
#include "hosts/remote/room_link.h"
#include "hosts/remote/room_session.h"
#include "hosts/sdl_module/sdl_loader.h"
#include "hosts/sound/sound.h"  // MutedTones only: SoundOutput comes from the SDL library
#include "hosts/spooler/spooler.h"
#include "hosts/terminal/terminal_host.h"
#include "players/computer_seat.h"

namespace {

constexpr int kUsageStatus = 2;  // the usual status for a program started the wrong way
constexpr int kFaultStatus = 1;

// Write one line to standard error.
void reportLine(std::string_view line) { std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data()); }

// Print a text on standard output; 0, or 1 when it could not be written.
int printOut(const std::string& text) {
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        reportLine("kazoot: could not write to standard output.");
        return kFaultStatus;
    }
    return 0;
}

// The record of this run's games, and the saved game it goes on with.
struct Records {
    kazoot::SavedGames& saved;
    const std::optional<kazoot::SavedGame>& resumed;
};

// The game on a host: from the opening screen, or the saved game's play
// field, to the menu's quit key; every game recorded.
[[noreturn]] void playOn(kazoot::Host& host, const kazoot::Options& options, const Records& records) {
    kazoot::Console console(host);
    console.setImageFolder(kazoot::findImageFolder(), kazoot::imageFoldersLookedIn());
    kazoot::setHardValuesFolder(kazoot::findImageFolder());
    kazoot::GameRecorder recorder(records.saved, kazoot::localTimeNow);
    kazoot::runGame(console, {options.houseRules, options.instantComputer, records.resumed}, recorder);
}

// The services of this machine, built once for whichever host runs: its
// clocks, the sound card (none when the player asked for silence, and then
// the bell is the host's own; SDL is loaded for it only at the first tone)
// and the system's print spooler.
class MachineServices {
public:
    MachineServices(bool mute, kazoot::SdlLoader& sdl) {
        if (!mute) sound_.emplace(sdl);
    }

    kazoot::HostServices forHost() {
        kazoot::ToneOutput& tones = sound_ ? static_cast<kazoot::ToneOutput&>(*sound_) : muted_;
        return {clock_, tones, spooler_};
    }

private:
    kazoot::SystemClock clock_;
    std::optional<kazoot::OnDemandSound> sound_;
    kazoot::MutedTones muted_;
    kazoot::Spooler spooler_;
};

// A room of kazoot-server joined with --join, and where it is, for the
// screen shown until the room's first comes.
struct Room {
    kazoot::RoomClient& client;
    std::string where;
};

// This machine's game, or the room's when one was joined (its line of
// words to `showLine`, where the host has room for one).
[[noreturn]] void playOnHost(kazoot::Host& host, const kazoot::Options& options, const Records& records,
                             const Room* room, const kazoot::ShowLine& showLine = {}) {
    if (room != nullptr) kazoot::playInRoom(host, room->client, room->where, showLine);
    playOn(host, options, records);
}

// The game on the real terminal. The host lives only inside this function,
// so the terminal is restored before anything is reported.
[[noreturn]] void playOnTerminal(kazoot::HostServices services, const kazoot::Options& options, const Records& records,
                                 const Room* room) {
    kazoot::TerminalHost host(services, options.terminalColors);
    playOnHost(host, options, records, room, [&host](const std::string& line) { host.setLineBelow(line); });
}

// The game in a window of its own, as playOnTerminal on the terminal; the
// environment may ask for the PC monitor's shape (KAZOOT_ASPECT=4:3).
[[noreturn]] void playInWindow(kazoot::SdlLoader& sdl, kazoot::HostServices services, const kazoot::Options& options,
                               const Records& records, const Room* room) {
    const std::unique_ptr<kazoot::Host> host = kazoot::openWindowHost(sdl, services);
    playOnHost(*host, options, records, room);
}

// Run the game on the chosen host (or the room's, when `link` names one)
// and turn the way it ended into an exit status. The host goes first, so the
// display is given back before the room's connection is closed; the
// services go before anything is reported.
int play(kazoot::HostKind kind, const kazoot::Options& options, const Records& records, kazoot::SdlLoader& sdl,
         const std::optional<kazoot::RoomLink>& link = std::nullopt, const kazoot::StoreFolders& folders = {}) {
    try {
        MachineServices services(options.mute, sdl);
        std::optional<kazoot::RoomClient> client;
        std::optional<Room> room;
        if (link && (kind == kazoot::HostKind::terminal || kind == kazoot::HostKind::window)) {
            client.emplace(*link, kazoot::SeatWish{options.seatName, options.watch}, kazoot::SeatTokens(folders.state));
            room.emplace(Room{*client, link->hostHeader()});
        }
        const Room* joined = room ? &*room : nullptr;
        switch (kind) {
            case kazoot::HostKind::terminal: playOnTerminal(services.forHost(), options, records, joined);
            case kazoot::HostKind::window: playInWindow(sdl, services.forHost(), options, records, joined);
            case kazoot::HostKind::noTerminal:
            case kazoot::HostKind::noDisplay: reportLine(kazoot::noHostMessage(kind)); return kUsageStatus;
        }
    } catch (const kazoot::ProgramExit& exit) {
        if (!exit.message.empty()) reportLine(exit.message);
        // The fatal report's reason, for a player of the window who never sees standard error.
        if (kind == kazoot::HostKind::window && exit.status == kFaultStatus && !exit.message.empty()) {
            if (const kazoot::SdlModule* module = sdl.module()) module->showStopReason(exit.message);
        }
        return exit.status;
    } catch (const std::exception& error) {
        reportLine(std::string("kazoot: ") + error.what());
        return kFaultStatus;
    } catch (...) {
        reportLine("kazoot: stopped by an unexpected error.");
        return kFaultStatus;
    }
    return kFaultStatus;
}

}  // namespace

// The program entry: reads the options, picks the host, runs the game and
// turns the way it ended into an exit status.
int main(int argc, char** argv) {
    const kazoot::ParsedOptions parsed = kazoot::parseOptions(std::vector<std::string>(argv, argv + argc));
    if (!parsed.error.empty()) {
        reportLine(parsed.error);
        return kUsageStatus;
    }
    if (parsed.options.help) return printOut(kazoot::helpText());
    if (parsed.options.version) return printOut(kazoot::versionText());
    const kazoot::StoreFolders folders = kazoot::storeFolders([](const char* name) { return std::getenv(name); });
    if (parsed.options.history || parsed.options.stats) {
        int status = parsed.options.history ? kazoot::printHistory(folders) : 0;
        if (status == 0 && parsed.options.stats) status = kazoot::printStats(folders);
        return status;
    }
    const kazoot::HostKind kind = kazoot::chooseHost(parsed.options.host, kazoot::currentSurroundings());
    std::optional<kazoot::SavedGame> resumed;
    if (!parsed.options.joinLink.empty()) {
        // The room's server keeps the room's game: nothing is saved here but the seat's token.
        const kazoot::ParsedRoomLink link = kazoot::parseRoomLink(parsed.options.joinLink);
        if (!link.link) {
            reportLine(link.error);
            return kUsageStatus;
        }
        kazoot::SavedGames none{kazoot::StoreFolders{}};
        kazoot::SdlLoader sdl;
        const int status = play(kind, parsed.options, Records{none, resumed}, sdl, link.link, folders);
        if (kind == kazoot::HostKind::terminal && !sdl.failure().empty())
            reportLine("kazoot: no sound: " + sdl.failure());
        return status;
    }
    if (kind != kazoot::HostKind::terminal && kind != kazoot::HostKind::window) {
        kazoot::SavedGames none{kazoot::StoreFolders{}};
        kazoot::SdlLoader sdl;
        return play(kind, parsed.options, Records{none, resumed}, sdl);  // only the reason it cannot play
    }

    // What keeps this run's games from being saved, or the saved game from
    // being resumed, is said before the game; what waits, after it.
    kazoot::SavedGames saved(folders);
    std::vector<std::string> report;
    saved.open(report);
    if (parsed.options.resume) resumed = saved.forResume(report);
    for (const std::string& line : report) reportLine(line);
    kazoot::SdlLoader sdl;
    const int status = play(kind, parsed.options, Records{saved, resumed}, sdl);
    for (const std::string& line : saved.atExit()) reportLine(line);
    // Said after the game, as the terminal was its screen; the window's own failure was said already.
    if (kind == kazoot::HostKind::terminal && !sdl.failure().empty()) reportLine("kazoot: no sound: " + sdl.failure());
    return status;
}

// Arbitrary bytes as a player's keys: a whole session from the opening
// screen through the menu, player entry, games, windows, the viewer, the
// mail-in form and the winner screen, on the scripted host's virtual clock,
// with the game state checked at every key poll. A session ends by the
// menu's "2", by the printer's fatal report when the printer was made to
// fail, or by running out of keys; anything else stops the fuzzer.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/program_exit.h"
#include "flow/startup.h"
#include "fuzz/game_watch.h"
#include "fuzz/key_stream.h"
#include "hosts/scripted/scripted_host.h"
#include "players/computer_seat.h"
#include "rules/game_state.h"

namespace {

// Virtual seconds the program may wait once the keys have run out.
constexpr double kIdleLimitSeconds = 2.0;
// The shortest step of the virtual clock while the game waits.
constexpr double kIdleStepSeconds = 0.02;
// What the scripted host's failing printer reports.
constexpr std::string_view kPrinterFailure = "the test's printer failed";

// Stop the run with a message: libFuzzer keeps the input that did it.
[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "session fuzz: %s\n", why.c_str());
    std::abort();
}

// The scripted host, checking the game state each time the game polls for a key.
class WatchedHost : public kazoot::ScriptedHost {
public:
    WatchedHost(const kazoot::GameState& state, const kazoot::CellGrid& menu) : watch_(state, menu) {}
    void attach(const kazoot::Console& console) { console_ = &console; }

    // Checked as each key is taken: the state then holds what every key
    // before it did.
    std::optional<kazoot::HostKey> pollKey() override {
        auto key = ScriptedHost::pollKey();
        if (key) {
            const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
            if (std::string broken = watch_.check(*console_, frame); !broken.empty()) fail(broken);
        }
        return key;
    }

    // Waits move the clock on in steps of at least kIdleStepSeconds (never
    // past the next key), so a second of waiting costs fifty polls, not a
    // thousand; pauses end at most that much late.
    void idle(double seconds) override { ScriptedHost::idle(std::max(seconds, kIdleStepSeconds)); }

private:
    kazoot::watch::GameWatch watch_;
    const kazoot::Console* console_ = nullptr;
};

// The menu as it shows, worked out once.
const kazoot::CellGrid& menu() {
    static const kazoot::CellGrid grid = kazoot::watch::menuPicture(KAZOOT_FUZZ_IMAGES);
    return grid;
}

}  // namespace

// The hard player's values, worked out once before the runs (the grid alone
// in this build): under the fuzzer's instrumentation they take seconds, which
// the first run that seats a hard player would otherwise spend.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    kazoot::sharedHardPolicy(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kazoot::GameState state;
    WatchedHost host(state, menu());
    kazoot::Console console(host);
    host.attach(console);
    console.setImageFolder(KAZOOT_FUZZ_IMAGES);
    const bool printerFails = kazoot::fuzz::scriptKeys(host, std::span(data, size));
    if (printerFails) host.failPrinter(kazoot::PrinterStatus::outOfPaper);
    host.setIdleLimit(kIdleLimitSeconds);
    try {
        kazoot::startUp(console, state);
    } catch (const kazoot::ProgramExit& exit) {
        if (exit.status == 0) return 0;
        if (exit.status == 1 && printerFails && exit.message == kPrinterFailure) return 0;
        fail("the session ended with status " + std::to_string(exit.status) + ": " + exit.message);
    } catch (const kazoot::ScriptExhausted&) {
        return 0;
    }
    fail("start-up returned");
}

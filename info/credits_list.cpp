#include "info/credits_list.h"

#include <array>

namespace kazoot {

namespace {

// Who made the game, credited by the part each had in it, and the libraries
// it stands on. A name may stand in more than one group.
constexpr std::array<std::string_view, 1> kAuthor = {"The Kazoot team"};
constexpr std::array<std::string_view, 4> kProducers = {
    "The console developer",
    "The game flow developer",
    "The turn engine developer",
    "The information screens developer",
};
constexpr std::array<std::string_view, 1> kDirector = {"The Kazoot team"};
constexpr std::array<std::string_view, 1> kAssistantDirector = {"The terminal host developer"};
constexpr std::array<std::string_view, 3> kScreenDesigners = {
    "The picture compiler developer",
    "The window drawing developer",
    "ncurses, the terminal library",
};
constexpr std::array<std::string_view, 3> kScreenAdvisors = {
    "The code page 437 glyph table",
    "tmux, the terminal multiplexer",
    "GoogleTest, the test framework",
};
constexpr std::array<std::string_view, 2> kOpeningScreen = {
    "The picture compiler developer",
    "The start-up developer",
};
constexpr std::array<std::string_view, 1> kInstructions = {"The information screens developer"};
constexpr std::array<std::string_view, 1> kKazootScreen = {"The turn engine developer"};
constexpr std::array<std::string_view, 2> kCredits = {
    "The information screens developer",
    "CMake, the build system",
};
constexpr std::array<std::string_view, 1> kDevotions = {"The start-up developer"};
constexpr std::array<std::string_view, 1> kMusic = {"SDL2 and ALSA, the sound libraries"};
constexpr std::array<std::string_view, 1> kEndingScreen = {"The game flow developer"};
constexpr std::array<std::string_view, 1> kRegistrationForm = {"CUPS, the print spooler"};

// The groups, their colours and labels as they roll.
constexpr std::array<CreditGroup, 14> kGroups = {{
    {12, "Author", kAuthor},                        // light red
    {11, "Producers", kProducers},                  // light cyan
    {10, "Director", kDirector},                    // light green
    {9, "Assistant Director", kAssistantDirector},  // light blue
    {13, "Screen Designers", kScreenDesigners},     // light magenta
    {7, "Screen Advisors", kScreenAdvisors},        // light grey
    {6, "Opening Screen", kOpeningScreen},          // brown
    {5, "Instructions", kInstructions},             // magenta
    {4, "Kazoot Screen", kKazootScreen},            // red
    {3, "Credits", kCredits},                       // cyan
    {2, "Devotions", kDevotions},                   // green
    {13, "Music", kMusic},                          // light magenta
    {12, "Ending Screen", kEndingScreen},           // light red
    {1, "Registration Form", kRegistrationForm},    // blue
}};

// True when every name of every group fits its row from column 43.
constexpr bool namesFit() {
    for (const CreditGroup& group : kGroups) {
        for (std::string_view name : group.names) {
            if (name.size() > kCreditNameWidth) return false;
        }
    }
    return true;
}
static_assert(namesFit(), "a credited name is too long for its row");

}  // namespace

// The fourteen groups of the credits, in the order they roll.
std::span<const CreditGroup> creditGroups() { return kGroups; }

}  // namespace kazoot

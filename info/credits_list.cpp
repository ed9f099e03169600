#include "info/credits_list.h"

#include <array>

#include "console/pc_colors.h"

namespace kazoot {

namespace {

// The team that made the game, credited by the part each had in it, and
// thanks to the libraries and tools it stands on. A name may stand in more
// than one group.
constexpr std::array<std::string_view, 1> kAuthor = {"Ace Boxcar"};
constexpr std::array<std::string_view, 4> kProducers = {"Penny Ante", "Hy Roller", "Chip Stack", "Bea Lucky"};
constexpr std::array<std::string_view, 1> kDirector = {"Ace Boxcar"};
constexpr std::array<std::string_view, 1> kAssistantDirector = {"Rhoda Dice"};
constexpr std::array<std::string_view, 3> kScreenDesigners = {"Hal F. Block", "Cy Ann", "Rhoda Dice"};
constexpr std::array<std::string_view, 3> kScreenAdvisors = {
    "Thanks to ncurses",
    "Thanks to SDL",
    "Thanks to tmux",
};
constexpr std::array<std::string_view, 2> kOpeningScreen = {"Hal F. Block", "Ace Boxcar"};
constexpr std::array<std::string_view, 1> kInstructions = {"Page Downe"};
constexpr std::array<std::string_view, 1> kKazootScreen = {"Noel Points"};
constexpr std::array<std::string_view, 2> kCredits = {"Page Downe", "Thanks to CMake and GoogleTest"};
constexpr std::array<std::string_view, 1> kDevotions = {"Lotte Kasting"};
constexpr std::array<std::string_view, 1> kMusic = {"Sonny Beeper"};
constexpr std::array<std::string_view, 1> kEndingScreen = {"Vic Tory"};
constexpr std::array<std::string_view, 1> kRegistrationForm = {"Dot Matrix"};

// The groups, their colours and labels as they roll.
constexpr std::array<CreditGroup, 14> kGroups = {{
    {lightRed, "Author", kAuthor},
    {lightCyan, "Producers", kProducers},
    {lightGreen, "Director", kDirector},
    {lightBlue, "Assistant Director", kAssistantDirector},
    {lightMagenta, "Screen Designers", kScreenDesigners},
    {lightGrey, "Screen Advisors", kScreenAdvisors},
    {brown, "Opening Screen", kOpeningScreen},
    {magenta, "Instructions", kInstructions},
    {red, "Kazoot Screen", kKazootScreen},
    {cyan, "Credits", kCredits},
    {green, "Devotions", kDevotions},
    {lightMagenta, "Music", kMusic},
    {lightRed, "Ending Screen", kEndingScreen},
    {blue, "Registration Form", kRegistrationForm},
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

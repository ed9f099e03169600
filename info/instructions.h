#pragma once

#include <string_view>

#include "console/console.h"

namespace kazoot {

// The rules as the viewer shows them: 53 lines, each printed 53 characters wide.
constexpr int kInstructionLineCount = 53;
constexpr int kInstructionLineWidth = 53;
// Lines in sight at once, and the last top line (line 39 at the top, 53 at the bottom).
constexpr int kInstructionViewLines = 15;
constexpr int kInstructionLastTop = kInstructionLineCount - kInstructionViewLines;

// What a key does in the viewer.
enum class ViewerAction {
    ignore,  // nothing at all
    show,    // show the view from `topLine` (which may be the same as before)
    close,   // leave the viewer
};

struct ViewerMove {
    ViewerAction action = ViewerAction::ignore;
    int topLine = 0;
};

// Judge a key in the viewer with `topLine` (0-38) at the top.
ViewerMove judgeViewerKey(const HostKey& key, int topLine);

// Show the rules in the open "Help Menu" window, 15 lines at a time, until
// the player closes it with "c".
void showInstructions(Console& console);

}  // namespace kazoot

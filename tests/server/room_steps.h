#pragma once

#include <string>
#include <vector>

#include "tests/server/server_harness.h"

namespace kazoot::test {

constexpr int kDownScan = 80;  // scan code of the down arrow

// Open a room on `owner` and wait for its first screen; the welcome's room code.
std::string openRoom(DeviceClient& owner);
// Join the room `code` (with `token`, if any) and wait for the first screen.
void joinRoom(DeviceClient& device, const std::string& code, const std::string& token = {});

// From the opening picture to the menu, as a person goes on with Space.
void reachMenu(DeviceClient& owner);
// From the menu to the first turn of a game of `names`, target as offered.
void startGame(DeviceClient& owner, const std::vector<std::string>& names);

}  // namespace kazoot::test

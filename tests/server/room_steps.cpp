/*
 * Walks a room from opening to the first turn by sending keys and waiting for the screen to
 * answer. The order is openRoom, reachMenu, startGame; joinRoom brings in further devices. A
 * failed ASSERT leaves only the helper, and the calling test goes on.
 */
#include "tests/server/room_steps.h"

#include <gtest/gtest.h>

namespace kazoot::test {

std::string openRoom(DeviceClient& owner) {
    owner.send(R"({"t":"open"})");
    EXPECT_TRUE(owner.waitUntil([&] { return owner.wholeScreens() > 0; })) << "no screen after open";
    return jsonField(owner.last("welcome"), "room");
}

void joinRoom(DeviceClient& device, const std::string& code, const std::string& token) {
    // With code abc and no token this gives {"t":"join","room":"abc"}; token def adds
    // ,"token":"def" before the closing brace.
    device.send(R"({"t":"join","room":")" + code + (token.empty() ? "" : R"(","token":")" + token) + R"("})");
    EXPECT_TRUE(device.waitUntil([&] { return device.wholeScreens() > 0; })) << "no screen after join";
}

void reachMenu(DeviceClient& owner) {
    ASSERT_TRUE(owner.waitUntil([&] { return owner.wholeScreens() > 0; }));
    std::string before = owner.dump();
    owner.key(' ');
    ASSERT_TRUE(owner.waitUntil([&] { return owner.dump() != before; })) << owner.dump();
    // The credits prompt does not have to appear, so its extra key is sent only when it is on the
    // screen.
    if (owner.shows("Press Return to see the credits.")) {
        owner.key(' ');
        ASSERT_TRUE(owner.waitUntil([&] { return !owner.shows("Press Return to see the credits."); }));
    }
    // Lets late frames arrive before the copy is taken; otherwise one of them could pass for the
    // answer to the next key.
    owner.drain(0.3);
    before = owner.dump();
    owner.key(' ');
    ASSERT_TRUE(owner.waitUntil([&] { return owner.dump() != before; })) << owner.dump();
    owner.drain(0.3);
}

void startGame(DeviceClient& owner, const std::vector<std::string>& names) {
    owner.key('1');
    ASSERT_TRUE(owner.waitForText("Number of players ==>")) << owner.dump();
    owner.keys(std::to_string(names.size()));
    owner.key('\r');
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(owner.waitForText("Player  " + std::to_string(i + 1) + "  ==>")) << owner.dump();
        owner.keys(names[i]);
        owner.key('\r');
    }
    ASSERT_TRUE(owner.waitForText("Are the names correct (Y/N)")) << owner.dump();
    owner.key('y');
    // The target screen takes its key only once its pointers (the PC's right
    // triangle, code 16) stand on row 11: a Return struck before is dropped.
    constexpr std::uint8_t kPointer = 16;
    // Looks at the cells themselves, since row() turns codes below 32 into '#'. Row 11 starts at
    // index 10 * kColumns, and the low byte holds the character.
    ASSERT_TRUE(owner.waitUntil([&] {
        for (int column = 0; column < kColumns; ++column) {
            if ((owner.screen()[10 * kColumns + column] & 0xFF) == kPointer) return true;
        }
        return false;
    })) << owner.dump();
    owner.key('\r');
    ASSERT_TRUE(owner.waitForText(names[0] + " it's your roll")) << owner.dump();
}

}  // namespace kazoot::test

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/pc_keys.h"
#include "hosts/window/window_keys.h"
#include "hosts/window/window_layout.h"

namespace kazoot {

// How a place shows in a failure message.
void PrintTo(const ScreenPlace& place, std::ostream* out) {
    *out << place.width << " x " << place.height << " at (" << place.x << ", " << place.y << ")";
}
void PrintTo(const WindowSize& size, std::ostream* out) { *out << size.width << " x " << size.height; }

namespace {

TEST(WindowLayout, EnlargesByAWholeFactorUnlessThatLeavesMuchOfTheAreaUnused) {
    struct Case {
        int width, height;
        bool pcAspect;
        ScreenPlace place;
    };
    const std::vector<Case> cases = {
        {720, 400, false, {0, 0, 720, 400}},
        {1440, 800, false, {0, 0, 1440, 800}},
        {1600, 900, false, {80, 50, 1440, 800}},     // the bars share the rest
        {900, 600, false, {90, 100, 720, 400}},      // a fifth of the width unused: still whole
        {1920, 1080, false, {240, 140, 1440, 800}},  // a quarter of the width exactly: whole
        {2560, 1440, false, {200, 120, 2160, 1200}},
        {1366, 768, false, {0, 5, 1366, 758}},  // factor 1 would leave half unused: the exact fit
        {1280, 800, false, {0, 44, 1280, 711}},
        {1000, 1000, false, {0, 222, 1000, 555}},  // tall: bars above and below
        {2159, 1199, false, {0, 0, 2159, 1199}},   // one pixel short of factor 3 each way
        {1439, 799, false, {0, 0, 1439, 799}},     // one short of factor 2: not down to factor 1
        {1229, 682, false, {0, 0, 1229, 682}},     // less than two pixels off the shape: filled whole
        {1229, 680, false, {2, 0, 1224, 680}},     // five off: bars
        {1920, 1080, true, {240, 0, 1440, 1080}},  // 4:3 on a wide display
        {1024, 768, true, {0, 0, 1024, 768}},
        {1366, 768, true, {171, 0, 1024, 768}},
        {2560, 1440, true, {560, 180, 1440, 1080}},  // a quarter of the height exactly: whole
        {360, 300, false, {0, 50, 360, 200}},        // too small: shrunk, shape kept
        {360, 100, false, {90, 0, 180, 100}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(placeScreen(c.width, c.height, c.pcAspect), c.place)
            << c.width << " x " << c.height << (c.pcAspect ? " at 4:3" : "");
    }
}

TEST(WindowLayout, TheFirstWindowFillsNineTenthsOfTheUsableDisplay) {
    struct Case {
        int width, height;
        bool pcAspect;
        WindowSize size;
    };
    const std::vector<Case> cases = {
        {1366, 768, false, {1229, 682}},   {1280, 800, false, {1152, 640}}, {1920, 1080, false, {1440, 800}},
        {2560, 1440, false, {2160, 1200}}, {1600, 900, false, {1440, 800}}, {1366, 768, true, {720, 540}},
        {640, 480, false, {720, 400}},  // never below the screen's own size
    };
    for (const Case& c : cases) {
        const WindowSize size = firstWindowSize(c.width, c.height, c.pcAspect);
        EXPECT_EQ(size, c.size) << c.width << " x " << c.height << (c.pcAspect ? " at 4:3" : "");
        const ScreenPlace place = placeScreen(size.width, size.height, c.pcAspect);
        EXPECT_EQ((WindowSize{place.width, place.height}), size)
            << "bars in the first window of " << c.width << " x " << c.height << (c.pcAspect ? " at 4:3" : "");
    }
}

TEST(WindowKeys, MapsKeysToThePcKeysOfTheSharedTable) {
    struct Case {
        const char* what;
        SDL_Keycode key;
        SDL_Scancode scancode;
        Uint16 modifiers;
        WindowKey expected;
    };
    using A = WindowKey::Action;
    const auto pc = [](HostKey key) { return WindowKey{A::key, key}; };
    const auto sc = [](SDL_Keycode key) { return SDL_GetScancodeFromKey(key); };
    const std::vector<Case> cases = {
        {"Return", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, pc({false, ascii::enter})},
        {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM, pc({false, ascii::enter})},
        {"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, pc({false, ascii::escape})},
        {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, pc({false, ascii::backspace})},
        {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE, pc({false, ascii::tab})},
        {"Shift+Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, pc({true, scan::shiftTab})},
        {"Up", SDLK_UP, sc(SDLK_UP), KMOD_NONE, pc({true, scan::up})},
        {"Shift+Right stays Right", SDLK_RIGHT, sc(SDLK_RIGHT), KMOD_RSHIFT, pc({true, scan::right})},
        {"Ctrl+Left", SDLK_LEFT, sc(SDLK_LEFT), KMOD_LCTRL, pc(*pcKey(PcKeyName::left, {false, true, false}))},
        {"Delete", SDLK_DELETE, sc(SDLK_DELETE), KMOD_NONE, pc({true, scan::del})},
        {"Page Down", SDLK_PAGEDOWN, sc(SDLK_PAGEDOWN), KMOD_NONE, pc({true, scan::pageDown})},
        {"F1", SDLK_F1, sc(SDLK_F1), KMOD_NONE, pc({true, scan::f1})},
        {"keypad 8 without Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NONE, pc({true, scan::up})},
        {"keypad . without Num Lock", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NONE, pc({true, scan::del})},
        {"keypad 8 with Num Lock types", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, {}},
        {"a letter types", SDLK_a, SDL_SCANCODE_A, KMOD_NONE, {}},
        {"Space types", SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE, {}},
        {"Alt+x", SDLK_x, SDL_SCANCODE_X, KMOD_LALT, pc(*pcAltKey(U'x'))},
        {"Alt+1", SDLK_1, SDL_SCANCODE_1, KMOD_LALT, pc(*pcAltKey(U'1'))},
        {"AltGr+q types", SDLK_q, SDL_SCANCODE_Q, KMOD_RALT | KMOD_MODE, {}},
        {"Ctrl+A", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, pc({false, 1})},
        {"Ctrl+C", SDLK_c, SDL_SCANCODE_C, KMOD_RCTRL, {A::interrupt, {}}},
        {"Alt+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, {A::toggleFullscreen, {}}},
        {"F11", SDLK_F11, sc(SDLK_F11), KMOD_NONE, {A::toggleFullscreen, {}}},
        {"Shift+F11 is the game's", SDLK_F11, sc(SDLK_F11), KMOD_LSHIFT,
         pc(*pcKey(PcKeyName::f11, {true, false, false}))},
        {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(windowKey(c.key, c.scancode, c.modifiers), c.expected) << c.what;
}

TEST(WindowKeys, TypesTextInCodePage437) {
    const std::vector<HostKey> keys =
        typedKeys("a \xC3\xA9\xE2\x98\xBA\xE2\x82\xAC\x7FZ");  // a, blank, é, ☺, €, DEL, Z
    const std::vector<HostKey> expected = {{false, 'a'}, {false, ' '}, {false, 130}, {false, 1}, {false, 'Z'}};
    EXPECT_EQ(keys, expected) << "the euro sign has no code and DEL is no text";
}

TEST(WindowKeys, TypedGlyphsThatWouldActAsKeysAreLeftOut) {
    // The inverse bullet, the note and the left arrow have the codes of
    // Backspace, Return and Escape: typed, they would act as those keys.
    EXPECT_EQ(typedKeys("\xE2\x97\x98\xE2\x99\xAA\xE2\x86\x90x"), (std::vector<HostKey>{{false, 'x'}}));
}

TEST(WindowKeys, MalformedTextGivesNoKeyAndTheNextCharacterStillComes) {
    // A stray continuation byte, an overlong slash, a surrogate and a
    // sequence cut short by a plain letter: none of them is a character.
    EXPECT_EQ(typedKeys("\x80"
                        "a"
                        "\xC0\xAF"
                        "b"
                        "\xED\xA0\x80"
                        "c"
                        "\xE2\x98"
                        "d"
                        "\xC3"),
              (std::vector<HostKey>{{false, 'a'}, {false, 'b'}, {false, 'c'}, {false, 'd'}}));
}

}  // namespace
}  // namespace kazoot

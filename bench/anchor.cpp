// The comparisons the benchmarks measure the game against: minimal ncurses
// programs doing what the game does, each the plainest way.
//   ANCHOR=wait50 anchor   a line of text, then getch with a 50 ms timeout in a loop
//   ANCHOR=block anchor    a line of text, then getch that blocks until a key
//   ANCHOR=screen anchor   80 x 25 cells in sixteen colours on eight, then getch that blocks
// (or the mode as the first argument). "q" ends each.

#include <curses.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : std::getenv("ANCHOR") ? std::getenv("ANCHOR") : "";
    std::setlocale(LC_ALL, "");
    initscr();
    cbreak();
    noecho();
    if (std::strcmp(mode, "screen") == 0) {
        start_color();
        for (short pair = 1; pair < 128 && pair < COLOR_PAIRS; ++pair) init_pair(pair, pair % 16, (pair / 16) % 8);
        for (int row = 0; row < 25; ++row) {
            for (int column = 0; column < 80; ++column) {
                attrset(COLOR_PAIR((row * 80 + column) % 127 + 1));
                mvaddch(row, column, static_cast<chtype>('A' + (row + column) % 26));
            }
        }
    } else {
        mvaddstr(12, 30, "waiting for a key");
    }
    refresh();
    timeout(std::strcmp(mode, "wait50") == 0 ? 50 : -1);
    while (getch() != 'q') {
    }
    endwin();
    return 0;
}

// The comparison for the idle figures: a screen drawn once, then a key
// loop that polls without ever giving the processor up (getch in nodelay
// mode, no timeout), as a DOS program's wait loops did. "q" ends it.

#include <curses.h>

#include <clocale>

int main() {
    std::setlocale(LC_ALL, "");
    initscr();
    cbreak();
    noecho();
    nodelay(stdscr, TRUE);
    mvaddstr(12, 30, "polling without a pause");
    refresh();
    for (;;) {
        if (getch() == 'q') break;
    }
    endwin();
    return 0;
}

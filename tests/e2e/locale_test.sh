#!/usr/bin/env bash
# The screen's glyphs beyond ASCII need a UTF-8 locale. Where the player's
# locale is not one (none set at all, C, POSIX, or a locale the system does
# not have), the game draws in C.UTF-8 and the opening frame shows as it does
# under a UTF-8 locale.
source "$(dirname "$0")/lib.sh" "$1"

for locale in C POSIX xx_NO.SUCH-LOCALE; do
    kz_case "LC_ALL=$locale: the opening picture's frame shows in its glyphs"
    kz_start LC_ALL="$locale" LANG="$locale"
    kz_wait_drawn
    screen=$(kz_wait_still)
    case "$screen" in
        *╔══════*) ;;
        *) kz_fail "under LC_ALL=$locale the frame did not show; the screen: $screen" ;;
    esac
    said=$(kz_stderr | grep -v '^bash: warning: setlocale')  # the shell that starts the game warns, not the game
    [ -z "$said" ] || kz_fail "under LC_ALL=$locale the game wrote: $said"
    kz_tmux kill-server
    kz_expect_gone
done

echo "PASS"

#!/usr/bin/env bash
# The colours a player sees in tmux (TERM=tmux-256color), read back from the
# screen: the VGA's own where the terminal takes direct colour
# (COLORTERM=truecolor), the nearest of 256 colours otherwise, the
# terminal's own sixteen with --terminal-colors, none with NO_COLOR.
source "$(dirname "$0")/lib.sh" "$1"

# Every SGR parameter on the screen, one a line (38;5;N, 38;2;R;G;B and the
# same for 48 as one each), each once.
colors_shown() {
    kz_screen_colors | grep -oP '\e\[[0-9;]*m' | sed -E 's/^\x1b\[//; s/m$//' |
        sed -E 's/(^|;)(38|48);5;([0-9]+)/\1\2:5:\3/g; s/(^|;)(38|48);2;([0-9]+);([0-9]+);([0-9]+)/\1\2:2:\3:\4:\5/g' |
        tr ';' '\n' | tr ':' ';' | sort -u
}

# Whether every colour shown is in the allowed pattern, and at least MIN distinct ones are.
expect_colors() {
    local allowed=$1 min=$2 shown bad count
    shown=$(colors_shown)
    bad=$(printf '%s\n' "$shown" | grep -vxE "$allowed" || true)
    [ -z "$bad" ] || kz_fail "colours outside the expected ones: $(printf '%s' "$bad" | tr '\n' ' ')"
    count=$(printf '%s\n' "$shown" | grep -cvxE "$ATTRIBUTES" || true)
    [ "$count" -ge "$min" ] || kz_fail "only $count colours shown: $(printf '%s' "$shown" | tr '\n' ' ')"
}

VGA_DIRECT='(38|48);2;(0|85|170|255);(0|85|170|255);(0|85|170|255)'
VGA_CUBE='(38|48);5;(16|19|34|37|124|127|130|248|240|63|83|87|203|207|227|231)'
ATTRIBUTES='0|1|5|7|22|25|27|39|49|'  # 39 and 49: tmux's own resets in a capture

kz_case "direct colour: the VGA's sixteen exactly"
kz_start COLORTERM=truecolor
kz_wait_drawn
kz_wait_still >/dev/null
expect_colors "$VGA_DIRECT|$ATTRIBUTES" 6
colors_shown | grep -qx '38;2;255;255;85' || kz_fail "no VGA yellow (FFFF55) on the opening picture"

kz_case "256 colours: the nearest of the cube to each"
kz_start
kz_wait_drawn
kz_wait_still >/dev/null
expect_colors "$VGA_CUBE|$ATTRIBUTES" 6

kz_case "--terminal-colors: the theme's own sixteen"
kz_start COLORTERM=truecolor
kz_tmux respawn-pane -k -t "$KZ_SESSION" "bash -c 'cd $KZ_TMP && echo \$\$ >pid && exec env COLORTERM=truecolor LANG=C.UTF-8 $(printf '%q' "$KAZOOT") --terminal-colors 2>stderr'"
kz_until '[ -s "$KZ_TMP/pid" ]' "the game to start again"
kz_wait_drawn
kz_wait_still >/dev/null
expect_colors "(3[0-7]|9[0-7]|4[0-7]|10[0-7]|39|49)|$ATTRIBUTES" 4

kz_case "NO_COLOR: no colours at all"
kz_start NO_COLOR=1 COLORTERM=truecolor
kz_wait_drawn
kz_wait_still >/dev/null
expect_colors "$ATTRIBUTES" 0
kz_keys Space
kz_wait_for "Press Return to see the credits."
echo "PASS"

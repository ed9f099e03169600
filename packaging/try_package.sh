#!/usr/bin/env bash
# Install a built package with dpkg, run the installed game as a player
# would (its version, then a start in tmux to the menu and out), remove it,
# and check that none of its files is left behind.
#   packaging/try_package.sh build/package/kazoot_1.0_amd64.deb
set -euo pipefail
deb=$(realpath "${1:?usage: $0 PACKAGE.deb}")
here=$(cd "$(dirname "$0")" && pwd)
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
if dpkg-query -W -f='${Status}' kazoot 2>/dev/null | grep -q "install ok installed"; then
    echo "kazoot is installed already: remove it first (dpkg -r kazoot)" >&2
    exit 1
fi

# What of the package's paths is there before it (shared folders such as /usr/games).
before=$(mktemp)
files=$(mktemp)
trap 'rm -f "$before" "$files"' EXIT
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | while IFS= read -r path; do
    [ -z "$path" ] || [ ! -e "$path" ] || echo "$path"
done >"$before"

echo "== install"
$sudo dpkg -i "$deb"
dpkg -L kazoot >"$files"

echo "== kazoot --version"
version=$(/usr/games/kazoot --version)
echo "$version"
expected=$(dpkg-deb -f "$deb" Version)
[ "$version" = "kazoot $expected" ] || { echo "FAIL: --version says '$version', the package is $expected" >&2; exit 1; }
man -w kazoot | grep -qx /usr/share/man/man6/kazoot.6.gz || { echo "FAIL: man does not find kazoot(6)" >&2; exit 1; }
desktop-file-validate /usr/share/applications/kazoot.desktop

echo "== kazoot-server --version, its manual page and its service (installed, not enabled)"
server_version=$(/usr/games/kazoot-server --version)
[ "$server_version" = "kazoot-server $expected" ] || { echo "FAIL: kazoot-server --version says '$server_version'" >&2; exit 1; }
man -w kazoot-server | grep -qx /usr/share/man/man6/kazoot-server.6.gz || { echo "FAIL: man does not find kazoot-server(6)" >&2; exit 1; }
[ -f /lib/systemd/system/kazoot-server.service ] || { echo "FAIL: kazoot-server.service is not installed" >&2; exit 1; }
[ ! -e /etc/systemd/system/multi-user.target.wants/kazoot-server.service ] ||
    { echo "FAIL: the package enabled kazoot-server.service" >&2; exit 1; }

echo "== a scripted start in tmux"
(
    set +e  # the test helpers test with status codes, as the end-to-end tests do
    source "$here/../tests/e2e/lib.sh" /usr/games/kazoot
    kz_case "the installed game starts from any folder, reaches the menu and quits with status 0"
    kz_start
    kz_reach_menu >/dev/null
    kz_keys 2
    kz_expect_exit 0
    kz_expect_restored
    [ -z "$(kz_stderr)" ] || kz_fail "the game wrote to standard error: $(kz_stderr)"
    echo "PASS"
)

echo "== remove"
$sudo dpkg --purge kazoot
left=()
while IFS= read -r path; do
    if [ -e "$path" ] && ! grep -qxF -- "$path" "$before"; then left+=("$path"); fi
done <"$files"
if [ ${#left[@]} -gt 0 ]; then
    printf 'FAIL: left behind: %s\n' "${left[@]}" >&2
    exit 1
fi
if dpkg-query -W -f='${Status}' kazoot 2>/dev/null | grep -q "installed"; then
    echo "FAIL: dpkg still lists kazoot" >&2
    exit 1
fi
echo "nothing left behind: $(wc -l <"$files") paths checked, $(wc -l <"$before") of them there before"

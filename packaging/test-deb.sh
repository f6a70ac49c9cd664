#!/usr/bin/env bash
# Builds the release .deb, installs it with dpkg, plays a short scripted match with the
# installed game headless from a fresh home folder, and removes the package again.
# Needs root (or sudo) for dpkg; run on a machine or container where the game may be installed.
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
cmake --preset release >/dev/null
cmake --build --preset release
(cd build/release && cpack -G DEB >/dev/null)
deb=$(ls build/release/keglaro_*.deb | head -n1)
$SUDO dpkg -i "$deb"
trap '$SUDO dpkg -r keglaro >/dev/null' EXIT
work=$(mktemp -d)
cat > "$work/play.txt" <<'SCRIPT'
0.6 call setGameMode 0
0.7 call setPlayerCount 1
0.8 call onClickStartGameBtn
2.5 key return
4.0 keydown space
4.6 keyup space
SCRIPT
(cd / && env -i PATH=/usr/bin:/bin HOME="$work/home" SDL_AUDIODRIVER=dummy \
  keglaro --headless --script "$work/play.txt" --quit-after 12 --state-out "$work/state.json")
grep -q '"Sounds/ballRolling"' "$work/state.json"
echo "the installed game played a match: $deb"
rm -rf "$work"

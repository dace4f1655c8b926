#!/usr/bin/env bash
# Plays one headless script against the real game in a fresh data directory.
# Usage: run-scenario.sh TALEBOUND SCRIPT [SCREENSHOT_DIR]
# A script line "# options: ARGS" adds ARGS to the game's command line (say, --gallery).
set -euo pipefail
game=${1:?talebound binary}
script=${2:?script}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
shots=${3:-$data/screenshots}
read -r -a options <<< "$(sed -n 's/^# options: //p' "$script" | head -n 1)"
"$game" --headless --data-dir "$data" --cloud off "${options[@]}" --script "$script" --screenshots "$shots"

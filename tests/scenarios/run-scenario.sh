#!/usr/bin/env bash
# Plays one headless script against the real game in a fresh data directory.
# Usage: run-scenario.sh TALEBOUND SCRIPT [SCREENSHOT_DIR]
# A script line "# options: ARGS" adds ARGS to the game's command line (say, --gallery); @source@
# in ARGS stands for the source tree. A line "# env: NAME=VALUE..." sets the game's environment
# (say, LANG=ru_RU.UTF-8 for a device in Russian).
set -euo pipefail
game=${1:?talebound binary}
script=${2:?script}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
shots=${3:-$data/screenshots}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
read -r -a options <<< "$(sed -n 's/^# options: //p' "$script" | head -n 1 | sed "s|@source@|$source_dir|g")"
read -r -a environment <<< "$(sed -n 's/^# env: //p' "$script" | head -n 1)"
env "${environment[@]}" "$game" --headless --data-dir "$data" --cloud off "${options[@]}" \
    --script "$script" --screenshots "$shots"

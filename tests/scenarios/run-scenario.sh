#!/usr/bin/env bash
# Plays one headless script against the real game in a fresh data directory.
# Usage: run-scenario.sh TALEBOUND SCRIPT [SCREENSHOT_DIR]
# A script line "# options: ARGS" adds ARGS to the game's command line (say, --gallery); @source@
# in ARGS stands for the source tree. The cloud is off unless ARGS name one (--cloud embedded).
# A line "# env: NAME=VALUE..." sets the game's environment (say, LANG=ru_RU.UTF-8 for a device
# in Russian). A line "# restart" ends one run of the game: what follows it plays in a new game
# process on the same data directory, as after the player quit and started the game again.
set -euo pipefail
game=${1:?talebound binary}
script=${2:?script}
data=$(mktemp -d)
parts=$(mktemp -d)
trap 'rm -rf "$data" "$parts"' EXIT
shots=${3:-$data/screenshots}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
read -r -a options <<< "$(sed -n 's/^# options: //p' "$script" | head -n 1 | sed "s|@source@|$source_dir|g")"
read -r -a environment <<< "$(sed -n 's/^# env: //p' "$script" | head -n 1)"
cloud=(--cloud off)
for option in "${options[@]}"; do
    if [[ $option == --cloud || $option == --cloud=* ]]; then
        cloud=()
    fi
done
# Each run's lines keep their line numbers (the others become blank), so a failure names the
# line of the whole script.
runs=$(( $(grep -c '^# restart$' "$script" || true) + 1 ))
for (( run = 0; run < runs; run++ )); do
    part="$parts/$(basename "$script")"
    awk -v run="$run" '/^# restart$/ { n++; print ""; next } { print (n == run ? $0 : "") }' \
        "$script" > "$part"
    env "${environment[@]}" "$game" --headless --data-dir "$data" "${cloud[@]}" "${options[@]}" \
        --script "$part" --screenshots "$shots"
done

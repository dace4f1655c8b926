#!/usr/bin/env bash
# Plays one headless script against the real game in a fresh data directory.
# Usage: run-scenario.sh TALEBOUND SCRIPT [SCREENSHOT_DIR]
set -euo pipefail
game=${1:?talebound binary}
script=${2:?script}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
shots=${3:-$data/screenshots}
"$game" --headless --data-dir "$data" --cloud off --script "$script" --screenshots "$shots"

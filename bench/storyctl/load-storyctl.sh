#!/usr/bin/env bash
# The authoring tool on large chapters: peak memory and time of `storyctl lint` on a chapter of
# about 205 MB, and of `storyctl paths` on one of 200 scenes (3^200 paths, one choice state a
# scene). SCENES and PATH_SCENES change the sizes.
set -euo pipefail
build=${1:?build directory}
storyctl="$build/tools/storyctl/storyctl"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
scenes=${SCENES:-136000}
python3 "$(dirname "$0")/big_chapter.py" "$scenes" "$work/big.json"
python3 "$(dirname "$0")/big_chapter.py" "${PATH_SCENES:-200}" "$work/paths.json"
measure() {
  local label=$1
  shift
  /usr/bin/time -f "$label: %M KB peak, %e s" "$@" > "$work/out.txt" 2> "$work/time.txt" ||
    true
  tail -n 1 "$work/time.txt"
  head -n 1 "$work/out.txt"
}
echo "chapter of $scenes scenes: $(du -m "$work/big.json" | cut -f1) MB"
measure "storyctl lint" "$storyctl" lint "$work/big.json"
measure "storyctl paths" "$storyctl" paths --no-progress "$work/paths.json"

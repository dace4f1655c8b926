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
# Runs a command and prints its peak resident memory (the kernel's count for the child) and
# wall time, then the first line it printed.
measure() {
  local label=$1
  shift
  python3 - "$label" "$work/out.txt" "$@" <<'PY'
import resource, subprocess, sys, time
label, output, command = sys.argv[1], sys.argv[2], sys.argv[3:]
start = time.monotonic()
with open(output, "w") as out:
    subprocess.run(command, stdout=out, stderr=subprocess.DEVNULL)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
print(f"{label}: {peak} KB peak, {time.monotonic() - start:.2f} s")
PY
  head -n 1 "$work/out.txt"
}
echo "chapter of $scenes scenes: $(du -m "$work/big.json" | cut -f1) MB"
measure "storyctl lint" "$storyctl" lint "$work/big.json"
measure "storyctl paths" "$storyctl" paths --no-progress "$work/paths.json"

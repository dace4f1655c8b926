#!/usr/bin/env bash
# Fails when a tracked source differs from the project's .clang-format; `make format` fixes it.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format)
if ! git ls-files -z '*.h' '*.cpp' | xargs -0 "$format" --dry-run --Werror 2>/tmp/talebound-format.$$; then
    grep -E '^[^ ].*(warning|error):' /tmp/talebound-format.$$ | cut -d: -f1 | sort -u | sed 's/^/not formatted: /' >&2
    rm -f /tmp/talebound-format.$$
    echo "run 'make format' to format them" >&2
    exit 1
fi
rm -f /tmp/talebound-format.$$

#!/usr/bin/env bash
# Usage: check-layering.sh BUILD_DIR NAME|HEADER...
# For each case, the target that links the header's library must build, and the target of the lower
# layer must fail because the compiler cannot find the header.
set -uo pipefail
build=$1
shift
failed=0
for case in "$@"; do
    name=${case%%|*}
    header=${case#*|}
    if ! out=$(cmake --build "$build" --target "tb_layering_${name}_allowed" 2>&1); then
        echo "FAIL $name: including $header where its library is linked does not build:"
        echo "$out" | tail -20
        failed=1
        continue
    fi
    out=$(cmake --build "$build" --target "tb_layering_${name}_wrong" 2>&1)
    status=$?
    if [[ $status -eq 0 ]]; then
        echo "FAIL $name: a lower layer included $header and still built"
        failed=1
    elif ! grep -qF "$header: No such file or directory" <<<"$out"; then
        echo "FAIL $name: the lower layer's build failed for another reason:"
        echo "$out" | tail -20
        failed=1
    else
        echo "ok   $name: $header is out of reach of the lower layer"
    fi
done
exit $failed

#!/usr/bin/env bash
# The layout check of ./test: it passes a folder of files as clang-format leaves them, and fails,
# naming the file, on one with a function brace on a line of its own.
set -uo pipefail
check=$1
dir=$(mktemp -d "${TMPDIR:-/tmp}/check-format-XXXXXX")
trap 'rm -rf "$dir"' EXIT

printf 'int Twice(int value) {\n    return 2 * value;\n}\n' >"$dir/good.c"
if ! "$check" "$dir" >"$dir/out" 2>&1; then
    echo "a formatted file was refused:"
    cat "$dir/out"
    exit 1
fi

printf 'int Twice(int value)\n{\n    return 2 * value;\n}\n' >"$dir/bad.c"
"$check" "$dir" >"$dir/out" 2>&1
status=$?
if [ "$status" -ne 1 ]; then
    echo "a misformatted file gave status $status, not 1:"
    cat "$dir/out"
    exit 1
fi
if ! grep -q "not formatted: $dir/bad.c" "$dir/out" || grep -q "good.c" "$dir/out"; then
    echo "the report does not name the misformatted file alone:"
    cat "$dir/out"
    exit 1
fi
echo "ok"

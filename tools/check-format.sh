#!/usr/bin/env bash
# Fails, naming each file, when clang-format would change a C or C++ source.
# Usage: tools/check-format.sh [DIR]   (default: every file git tracks in this checkout)
set -uo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
    mapfile -t files < <(find "$1" -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) | sort)
else
    mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
fi
bad=0
for file in "${files[@]}"; do
    if ! clang-format --style=file:"$PWD/.clang-format" "$file" | cmp -s - "$file"; then
        echo "not formatted: $file (clang-format -i $file)"
        bad=1
    fi
done
exit $bad

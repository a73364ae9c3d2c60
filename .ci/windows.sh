#!/usr/bin/env bash
# The Windows build: cross-compiled with mingw-w64, its imports checked, every test run under
# Wine (the unit suite, the piped dialogue transcripts, the console in a pseudo-terminal).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != "--with-wine" ]; then
    need=()
    command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || need+=(g++-mingw-w64-x86-64)
    command -v wine >/dev/null 2>&1 || need+=(wine)
    [ -x /usr/lib/wine/wine64 ] || need+=(wine64)
    [ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
    command -v cmake >/dev/null 2>&1 || need+=(cmake)
    command -v ninja >/dev/null 2>&1 || need+=(ninja-build)
    command -v python3 >/dev/null 2>&1 || need+=(python3)
    if [ ${#need[@]} -gt 0 ]; then
        export DEBIAN_FRONTEND=noninteractive
        apt-get update
        apt-get install -y --no-install-recommends "${need[@]}"
    fi
    # The build runs Windows programs too (the sample data file is written by the Windows
    # sample tool), so Wine is warmed up before the configure step already.
    exec tools/windows/with-wine.sh "$0" --with-wine
fi

cmake --preset windows
cmake --build --preset windows

# Linked statically: the program may import nothing but the DLLs every Windows has.
program=build/windows/depositors.exe
imports=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
echo "imports of $program:" $imports
[ -n "$imports" ] || { echo "no imports found in $program" >&2; exit 1; }
foreign=$(printf '%s\n' "$imports" | grep -viE \
    '^(kernel32|user32|advapi32|shell32|ole32|oleaut32|ws2_32|msvcrt|ucrtbase|bcrypt|ntdll|api-ms-win-[a-z0-9-]+)\.dll$' \
    || true)
if [ -n "$foreign" ]; then
    echo "$program imports DLLs that are not part of Windows:" $foreign >&2
    exit 1
fi

ctest --preset windows

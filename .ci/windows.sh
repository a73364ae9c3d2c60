#!/usr/bin/env bash
# The Windows builds, cross-compiled with mingw-w64. The Debug build with the tests: its imports
# checked, every test run under Wine (the unit suite, the piped dialogue transcripts, the
# console in a pseudo-terminal). Then the release build and the zip a Windows user unpacks, cut
# from it: its contents, its README's line ends, the imports of the programs in it, and a
# scripted run of them.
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
    command -v unzip >/dev/null 2>&1 || need+=(unzip)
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

# Linked statically: a program may import nothing but the DLLs every Windows has.
check_imports() {
    local program=$1 imports foreign
    imports=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
    echo "imports of $program:" $imports
    [ -n "$imports" ] || { echo "no imports found in $program" >&2; return 1; }
    foreign=$(printf '%s\n' "$imports" | grep -viE \
        '^(kernel32|user32|advapi32|shell32|ole32|oleaut32|ws2_32|msvcrt|ucrtbase|bcrypt|ntdll|api-ms-win-[a-z0-9-]+)\.dll$' \
        || true)
    if [ -n "$foreign" ]; then
        echo "$program imports DLLs that are not part of Windows:" $foreign >&2
        return 1
    fi
}
check_imports build/windows/depositors.exe

# Now and then Wine fails to start one of the many processes, which then ends at once without a
# word (seen about once in 200 tests): the test preset gives a failed test a second run.
ctest --preset windows

# The zip: one folder holding the two programs of the release build, README.txt and
# LICENSE.txt, nothing else.
cmake --workflow --preset windows-release
rm -f build/windows-release/depositors-*-win64.zip
(cd build/windows-release && cpack)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows-release/CMakeCache.txt)
folder=depositors-$version-win64
zip=build/windows-release/$folder.zip
[ -f "$zip" ] || { echo "cpack did not write $zip" >&2; exit 1; }
unzip -l "$zip"
files=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
expected=$(printf '%s\n' "$folder/LICENSE.txt" "$folder/README.txt" \
    "$folder/depositors-sample.exe" "$folder/depositors.exe" | sort)
if [ "$files" != "$expected" ]; then
    echo "error: $zip holds" $files "instead of" $expected >&2
    exit 1
fi
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
unzip -q "$zip" -d "$unpacked"
# Every line of README.txt and LICENSE.txt ends in CR LF.
for text in README.txt LICENSE.txt; do
    path=$unpacked/$folder/$text
    lines=$(wc -l <"$path")
    crlf_lines=$(grep -c $'\r$' "$path" || true)
    if [ "$lines" -eq 0 ] || [ "$crlf_lines" -ne "$lines" ] \
        || [ "$(tail -c 2 "$path" | od -An -tx1 | tr -d ' ')" != 0d0a ]; then
        echo "error: $folder/$text does not end every line with CR LF" >&2
        exit 1
    fi
done
check_imports "$unpacked/$folder/depositors.exe"
check_imports "$unpacked/$folder/depositors-sample.exe"
# The unpacked programs: a sample file, and a scripted dialogue on it that lists 30 lawyers
# (Windows-1251 text with CR LF).
(
    cd "$unpacked"
    wine "$folder/depositors-sample.exe" </dev/null
    printf 'ny\n' | wine "$folder/depositors.exe" | iconv -f CP1251 -t UTF-8 \
        | grep -q $'Всего адвокатов 30\r$'
)
echo "zip ok: $zip"

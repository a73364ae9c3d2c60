#!/usr/bin/env bash
# Runs a command (usually ctest) with a private Wine that is warmed up first and stopped after.
#
# Wine's background services (wineserver, services.exe, ...) are started by the first Wine
# program and inherit its descriptors. Started under ctest, they would hold ctest's output
# pipe open and ctest would wait for them forever. So they are started here, once, with every
# descriptor pointing away from any pipe, in a fresh prefix that is removed at the end.
#
#   tools/windows/with-wine.sh ctest --preset windows
set -euo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 command [argument...]" >&2
    exit 2
fi
for tool in wine wineserver; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$0: $tool not found (Debian: apt-get install wine wine64)" >&2
        exit 2
    fi
done

export WINEDEBUG=-all
export WINEARCH=win64
# No Mono or Gecko: console programs need neither, and wineboot would try to install them.
export WINEDLLOVERRIDES="mscoree,mshtml="
WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/depositors-wine.XXXXXX")"
export WINEPREFIX

stop_wine() {
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
}
trap stop_wine EXIT

wineserver -p </dev/null >/dev/null 2>&1
if ! wine wineboot -i </dev/null >/dev/null 2>&1; then
    echo "$0: wineboot failed to prepare $WINEPREFIX" >&2
    exit 1
fi

"$@"

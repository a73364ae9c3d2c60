#!/usr/bin/env bash
# The Debian package: a release build, cpack, and a check that the package holds both programs
# and the manual page, and that the programs it unpacks work.
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-shlibdeps writes the package's exact Depends line.
if ! command -v dpkg-shlibdeps >/dev/null 2>&1; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends dpkg-dev
fi

cmake --preset release
cmake --build --preset release
rm -f build/release/depositors_*.deb
(cd build/release && cpack)

package=$(ls build/release/depositors_*.deb)
contents=$(dpkg-deb -c "$package")
echo "$contents"
missing=0
for path in ./usr/bin/depositors ./usr/bin/depositors-sample ./usr/share/man/man1/depositors.1; do
    if ! grep -q " ${path}\$" <<<"$contents"; then
        echo "error: $package does not install ${path#.}" >&2
        missing=1
    fi
done
[ "$missing" -eq 0 ]

# The unpacked programs: a sample file, and a scripted dialogue on it that lists 30 lawyers.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$package" "$unpacked"
(
    cd "$unpacked"
    ./usr/bin/depositors-sample
    printf 'ny\n' | ./usr/bin/depositors | grep -q 'Всего адвокатов 30'
)
echo "package ok: $package"

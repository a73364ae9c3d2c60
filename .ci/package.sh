#!/usr/bin/env bash
# The Debian package: a release build, cpack, a check that the package holds both programs, the
# manual pages and the copyright file, lintian with no error and no warning, and a check that
# the programs it unpacks work.
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-shlibdeps writes the package's exact Depends line.
need=()
command -v dpkg-shlibdeps >/dev/null 2>&1 || need+=(dpkg-dev)
command -v lintian >/dev/null 2>&1 || need+=(lintian)
if [ ${#need[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${need[@]}"
fi

cmake --preset release
cmake --build --preset release
rm -f build/release/depositors_*.deb
(cd build/release && cpack)

package=$(ls build/release/depositors_*.deb)
contents=$(dpkg-deb -c "$package")
echo "$contents"
missing=0
for path in ./usr/bin/depositors ./usr/bin/depositors-sample \
    ./usr/share/man/man1/depositors.1.gz ./usr/share/man/man1/depositors-sample.1.gz \
    ./usr/share/doc/depositors/copyright ./usr/share/doc/depositors/changelog.gz; do
    if ! grep -q " ${path}\$" <<<"$contents"; then
        echo "error: $package does not install ${path#.}" >&2
        missing=1
    fi
done
[ "$missing" -eq 0 ]

# Every error and every warning fails; the package overrides a tag only where the choice is
# deliberate, with its reason (`lintian --show-overrides` shows them; it also counts them
# against --fail-on, so it is not used here).
lintian --fail-on error,warning "$package"
echo "lintian: no error, no warning"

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

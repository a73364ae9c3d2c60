#!/usr/bin/env bash
# The README's commands in the order it gives them, in a fresh clone of this checkout's commit:
# its first command (the release build, started on the sample), its scripted dialogue, its
# install line and its package line, each of which must succeed. Then a check that the Debian
# package holds both programs, the manual pages and the copyright file, lintian with no error
# and no warning, and a check that the programs it unpacks work. The package is left in
# build/.
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-shlibdeps writes the package's exact Depends line.
need=()
command -v dpkg-shlibdeps >/dev/null 2>&1 || need+=(dpkg-dev)
command -v lintian >/dev/null 2>&1 || need+=(lintian)
command -v git >/dev/null 2>&1 || need+=(git)
if [ ${#need[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${need[@]}"
fi

# The commands as the README writes them; a change there must come here too.
first_command="cmake --preset release && cmake --build --preset run"
dialogue_command="cd build/release/sample && printf 'nnЗотов Э.К.\\n60000\\nn' | ../depositors | grep -o '|.*|\$'"
install_command="cmake --install build/release --prefix ~/.local"
package_command="(cd build/release && cpack)"
for command in "$first_command" "$dialogue_command" "$install_command" "$package_command"; do
    if ! grep -qF -- "$command" README.md; then
        echo "error: README.md no longer gives \`$command\`; bring .ci/package.sh up to date" >&2
        exit 1
    fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "note: the clone holds the last commit, without the changes not committed here"
fi
git clone --quiet "$PWD" "$scratch/clone"
mkdir "$scratch/home"
(
    cd "$scratch/clone"
    export HOME=$scratch/home # where ~/.local is
    # The dialogue started by the first command meets the end of its input at once.
    eval "$first_command" </dev/null
    rows=$(eval "$dialogue_command")
    grep -q '^|Ткаченко Александр Валентинович | 62000|12-02-22|Зотов Э.К.            |$' \
        <<<"$rows" || { echo "error: the README's dialogue printed instead:" "$rows" >&2; exit 1; }
    eval "$install_command"
    for path in bin/depositors bin/depositors-sample share/man/man1/depositors.1.gz; do
        [ -f "$HOME/.local/$path" ] || { echo "error: ~/.local/$path not installed" >&2; exit 1; }
    done
    eval "$package_command"
)
mkdir -p build
rm -f build/depositors_*.deb
cp "$scratch"/clone/build/release/depositors_*.deb build/
package=$(ls build/depositors_*.deb)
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
unpacked=$scratch/unpacked
dpkg-deb -x "$package" "$unpacked"
(
    cd "$unpacked"
    ./usr/bin/depositors-sample
    printf 'ny\n' | ./usr/bin/depositors | grep -q 'Всего адвокатов 30'
)
echo "package ok: $package"

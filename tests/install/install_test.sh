#!/usr/bin/env bash
# Installs korvan and brix into a scratch root the way `make install` does, runs the installed
# programs, renders both manual pages with man, completes a command line with the installed bash
# completion, and builds the Debian package and reads its dependencies.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$(realpath "$1")
source_dir=$(realpath "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Into a scratch root, as packagers do.
DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >/dev/null
root="$scratch/root/usr"
for f in bin/korvan bin/brix share/man/man1/korvan.1 share/man/man1/brix.1 \
    share/doc/korvan-brix/README.md share/doc/korvan-brix/LICENSE \
    share/doc/korvan-brix/copyright share/bash-completion/completions/korvan \
    share/bash-completion/completions/brix; do
    [[ -f "$root/$f" ]] || fail "$f was not installed"
done

# The installed programs run.
cd "$scratch"
"$root/bin/korvan" --help | grep -q -- "--render" || fail "korvan --help"
"$root/bin/korvan" "$source_dir/assets/demo.xm" --render demo.wav --seconds 1 >out.txt ||
    fail "korvan could not render"
grep -q "rendered 0:01.0 of song time to demo.wav" out.txt || fail "korvan said: $(cat out.txt)"
[[ $(stat -c %s demo.wav) -eq $((44 + 48000 * 4)) ]] || fail "demo.wav has the wrong size"
# A 2x1 colour-mapped TGA with a 256-entry palette of 24-bit colours.
{
    printf '\0\1\1\0\0\0\1\30\0\0\0\0\2\0\1\0\10\40'
    printf '\377\0\0\0\377\0'
    head -c $((254 * 3)) /dev/zero
    printf '\1\0'
} >pic.tga
"$root/bin/brix" pic.tga >brix.txt || fail "brix: $(cat brix.txt)"
[[ $(stat -c %s pic.RAW) -eq 2 && $(stat -c %s pic.PAL) -eq 768 ]] || fail "brix's files"

# Both manual pages render without a warning.
for page in korvan brix; do
    MANWIDTH=80 man --warnings -l "$root/share/man/man1/$page.1" >"$page.txt" 2>"$page.err" ||
        fail "man could not render $page.1"
    [[ ! -s "$page.err" ]] || fail "man warns about $page.1: $(cat "$page.err")"
    grep -q "^NAME" "$page.txt" && grep -q "^EXIT STATUS" "$page.txt" ||
        fail "$page.1 lacks its sections"
done
# Every option that a program's --help lists is in its manual page.
korvan_options=$("$root/bin/korvan" --help | grep -o -- '--[a-z]*' | sort -u)
brix_options=$("$root/bin/brix" --help | grep -o -- '--[a-z]*' | sort -u)
for option in $korvan_options ULTRASND; do
    grep -q -- "$option" korvan.txt || fail "korvan.1 does not mention $option"
done
for option in $brix_options; do
    grep -q -- "$option" brix.txt || fail "brix.1 does not mention $option"
done

# The completion offers the files each word takes: for korvan .xm files first for the module,
# then the options; for brix the image, then the options, a palette after --palette. Every
# option that --help lists is offered.
mkdir complete && cd complete && touch song.xm OTHER.XM notes.txt pic.Png game.PAL && mkdir folder
completions="$root/share/bash-completion/completions"
complete_lines() {
    # $1: the completion function; then one command line a line, the word to complete last.
    bash -c '
        source "$1"
        source "$2"
        while IFS= read -r line; do
            read -r -a words <<<"$line"
            [[ $line == *" " ]] && words+=("")
            COMP_WORDS=("${words[@]}"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=()
            "$3"; printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | tr "\n" " "; echo
        done' _ "$completions/korvan" "$completions/brix" "$1"
}
completed=$(complete_lines _korvan <<<$'korvan \nkorvan song.xm --r\nkorvan song.xm --render ')
expected=$'OTHER.XM folder song.xm \n--rate --render \n- folder '
[[ "$completed" == "$expected" ]] || fail "korvan completion gave: $completed"
completed=$(complete_lines _brix <<<$'brix \nbrix pic.png --palette \nbrix pic.png out --c')
expected=$'folder pic.Png \nfolder game.PAL \n--colours '
[[ "$completed" == "$expected" ]] || fail "brix completion gave: $completed"
for option in $korvan_options; do
    [[ " $(complete_lines _korvan <<<"korvan song.xm --") " == *" $option "* ]] ||
        fail "korvan completion does not offer $option"
done
for option in $brix_options; do
    [[ " $(complete_lines _brix <<<"brix pic.png --") " == *" $option "* ]] ||
        fail "brix completion does not offer $option"
done
cd "$scratch"

# The Debian package: the same files, and only run-time libraries as dependencies.
if command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null; then
    (cd "$build" && cpack -G DEB -B "$scratch/deb" >cpack.log 2>&1) || fail "cpack failed"
    deb=$(ls "$scratch"/deb/*.deb)
    depends=$(dpkg-deb -f "$deb" Depends)
    [[ $depends == *libsdl2-2.0-0* && $depends == *libsndfile1* && $depends == *libc6* ]] ||
        fail "dependencies: $depends"
    [[ $depends != *-dev* ]] || fail "a build package among the dependencies: $depends"
    contents=$(dpkg-deb -c "$deb")
    for f in usr/bin/korvan usr/bin/brix usr/share/man/man1/korvan.1 usr/share/man/man1/brix.1; do
        grep -q "\./$f\$" <<<"$contents" || fail "the package lacks $f"
    done
else
    echo "dpkg-deb or dpkg-shlibdeps missing: the package is not built"
fi
echo "installed, run, pages rendered, completion and package checked"

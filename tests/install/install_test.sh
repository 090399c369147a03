#!/usr/bin/env bash
# Installs korvan and brix into a scratch root the way `make install` does, runs the installed
# programs, renders both manual pages with man, completes a command line with the installed bash
# completion, builds the library's example against the installed library with pkg-config and with
# CMake's find_package, and builds the Debian package and reads its dependencies and files.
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

# libkorvan: the shared library with its soname links, the static one, the header, and what
# pkg-config and CMake read; then the example that renders a WAV file, built against the installed
# tree four ways, writes what the installed korvan writes.
for f in include/korvan/korvan.h lib/libkorvan.a lib/pkgconfig/korvan.pc \
    lib/cmake/korvan/korvanConfig.cmake lib/cmake/korvan/korvanConfigVersion.cmake; do
    [[ -f "$root/$f" ]] || fail "$f was not installed"
done
[[ $(readlink "$root/lib/libkorvan.so") == libkorvan.so.1 &&
    $(readlink "$root/lib/libkorvan.so.1") == libkorvan.so.1.0.0 ]] || fail "the soname links"
export PKG_CONFIG_PATH="$root/lib/pkgconfig"
[[ $(pkg-config --modversion korvan) == 1.0.0 ]] || fail "pkg-config: $(pkg-config --modversion korvan)"
grep -qx "License: MIT" "$root/lib/pkgconfig/korvan.pc" || fail "korvan.pc names no licence"
[[ $(pkg-config --variable=libdir korvan) -ef "$root/lib" ]] || fail "korvan.pc's libdir"
"$root/bin/korvan" "$source_dir/assets/demo.xm" --render program.wav >/dev/null
example="$source_dir/examples/render.c"
# shellcheck disable=SC2046 # the flags are words
cc -std=c99 -Wall -Wextra -pedantic -Werror "$example" $(pkg-config --cflags --libs korvan) \
    -o render-shared || fail "the example does not build with pkg-config"
# shellcheck disable=SC2046
cc -std=c99 "$example" $(pkg-config --cflags korvan) \
    $(pkg-config --static --libs korvan | sed 's/-lkorvan /-l:libkorvan.a /') -o render-static ||
    fail "the example does not build with pkg-config --static"
mkdir package
cat >package/CMakeLists.txt <<EOF
cmake_minimum_required(VERSION 3.22)
project(uses_korvan C)
find_package(korvan 1.0 REQUIRED)
add_executable(render-cmake-shared "$example")
target_link_libraries(render-cmake-shared PRIVATE korvan::korvan)
add_executable(render-cmake-static "$example")
target_link_libraries(render-cmake-static PRIVATE korvan::korvan_static)
EOF
cmake -S package -B package/build -DCMAKE_PREFIX_PATH="$root" -DCMAKE_BUILD_TYPE=Release \
    >package.log 2>&1 && cmake --build package/build >>package.log 2>&1 ||
    fail "the example does not build with find_package(korvan): $(tail -20 package.log)"
for program in render-shared render-static package/build/render-cmake-shared \
    package/build/render-cmake-static; do
    rm -f library.wav
    LD_LIBRARY_PATH="$root/lib" "./$program" "$source_dir/assets/demo.xm" library.wav >/dev/null ||
        fail "$program did not render"
    cmp -s library.wav program.wav || fail "$program rendered other than korvan --render"
done
for program in render-shared package/build/render-cmake-shared; do
    LD_LIBRARY_PATH="$root/lib" ldd "$program" | grep -q "libkorvan.so.1 => $root/lib/" ||
        fail "$program does not load the installed libkorvan.so.1"
done
for program in render-static package/build/render-cmake-static; do
    ! ldd "$program" | grep -q libkorvan || fail "$program loads libkorvan instead of holding it"
done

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
    for f in usr/bin/korvan usr/bin/brix usr/share/man/man1/korvan.1 usr/share/man/man1/brix.1 \
        usr/lib/libkorvan.so.1.0.0 usr/lib/libkorvan.a usr/include/korvan/korvan.h \
        usr/lib/pkgconfig/korvan.pc usr/lib/cmake/korvan/korvanConfig.cmake \
        usr/lib/cmake/korvan/korvanTargets.cmake; do
        grep -q "\./$f\$" <<<"$contents" || fail "the package lacks $f"
    done
    for link in "libkorvan.so -> libkorvan.so.1" "libkorvan.so.1 -> libkorvan.so.1.0.0"; do
        grep -qF "./usr/lib/$link" <<<"$contents" || fail "the package lacks the link $link"
    done
    # Programs built against the library depend on this package, which runs ldconfig.
    dpkg-deb -e "$deb" "$scratch/control"
    grep -qx "libkorvan 1 korvan-brix (>= 1.10.0)" "$scratch/control/shlibs" ||
        fail "shlibs: $(cat "$scratch/control/shlibs")"
    grep -q ldconfig "$scratch/control/postinst" || fail "ldconfig is not run on install"
    # The stripped libraries keep what linking them needs.
    dpkg-deb -x "$deb" "$scratch/unpacked"
    exported=$(nm -D --defined-only "$scratch/unpacked/usr/lib/libkorvan.so.1")
    grep -q " T korvan_render@@KORVAN_1$" <<<"$exported" || fail "libkorvan.so.1 lost its symbols"
    archived=$(nm "$scratch/unpacked/usr/lib/libkorvan.a" 2>/dev/null)
    grep -q " T korvan_render$" <<<"$archived" || fail "the packaged libkorvan.a lost its symbols"
else
    echo "dpkg-deb or dpkg-shlibdeps missing: the package is not built"
fi
echo "installed, run, pages rendered, completion and package checked"

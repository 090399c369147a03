#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are present.
# Usage: tools/install-deps.sh [run|build|test|deb|bench|fuzz|all]
#   run:   configuring the project and building korvan (what `make run` needs)
#   build: everything that `make build` builds, tests and benchmarks included
#   test:  build, and what the tests run (tmux, a sound server, sox, man, the packaging tools)
#   deb:   run, and what `make deb` needs (korvan, brix and the package; no tests)
set -euo pipefail

# With --list before the set: prints the set's packages, one a line, and installs nothing.
list=false
if [[ "${1:-}" == --list ]]; then
    list=true
    shift
fi

# brix's PNG and colour libraries are among what configuring needs.
run_pkgs=(cmake g++ ninja-build pkg-config make
          libsdl2-dev libsndfile1-dev libncurses-dev libpng-dev libimagequant-dev)
build_pkgs=(libgif-dev libgtest-dev libgmock-dev libbenchmark-dev)
test_pkgs=(tmux pulseaudio sox man-db dpkg-dev python3-pil netpbm)
deb_pkgs=(dpkg-dev)
bench_pkgs=(xmp openmpt123 valgrind imagemagick giflib-tools hyperfine pngcheck python3-numpy)
fuzz_pkgs=(clang libclang-rt-dev)

want=("${run_pkgs[@]}")
case "${1:-build}" in
    run) ;;
    build) want+=("${build_pkgs[@]}") ;;
    test) want+=("${build_pkgs[@]}" "${test_pkgs[@]}") ;;
    deb) want+=("${deb_pkgs[@]}") ;;
    bench) want+=("${build_pkgs[@]}" "${test_pkgs[@]}" "${bench_pkgs[@]}") ;;
    fuzz) want+=("${build_pkgs[@]}" "${fuzz_pkgs[@]}") ;;
    all) want+=("${build_pkgs[@]}" "${test_pkgs[@]}" "${bench_pkgs[@]}" "${fuzz_pkgs[@]}") ;;
    *) echo "usage: $0 [run|build|test|deb|bench|fuzz|all]" >&2; exit 2 ;;
esac
if $list; then
    printf '%s\n' "${want[@]}"
    exit 0
fi

missing=()
for p in "${want[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
if ! "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}" </dev/null; then
    "${as_root[@]}" apt-get update </dev/null
    "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
fi

# Everything from a fresh machine: `make run` plays the demo song, `make test` runs every test.
.PHONY: all deps build configure run build-korvan test test-plain test-asan test-tsan install deb \
        bench fuzz format clean check-new-machine web

CMAKE_FLAGS := -G Ninja -DWERROR=ON
JOBS := $(shell nproc)
PREFIX ?= /usr/local

all: build

deps:
	@tools/install-deps.sh test

# A new build directory has the programs alone, so that `make run`, `make install` and `make deb`
# need none of the packages that only the tests, tools and benchmarks use.
build/build.ninja:
	cmake -S . -B build $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF

# The same directory with the tests, tools and benchmarks, once `deps` has installed what they need.
configure: build/build.ninja
	@cmake build -DBUILD_TESTING=ON >/dev/null

build: deps configure
	cmake --build build -j $(JOBS)

# Only what playing needs: korvan (the demo song is in assets/).
run: build-korvan
	build/bin/korvan assets/demo.xm

build-korvan:
	@tools/install-deps.sh run
	@$(MAKE) --no-print-directory build/build.ninja
	cmake --build build -j $(JOBS) --target korvan

# Plain, then under AddressSanitizer + UndefinedBehaviorSanitizer, then the code that the timer
# interrupt shares with the foreground under ThreadSanitizer.
test: test-plain test-asan test-tsan

# The web page's tests compare it with the korvan program, so they run here, with the site built.
test-plain: build web
	cd build && ctest -j $(JOBS) --output-on-failure

build-asan/build.ninja:
	cmake -S . -B build-asan $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=address,undefined \
	    -DBUILD_EXTRAS=OFF

test-asan: deps build-asan/build.ninja
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest -j $(JOBS) --output-on-failure -LE no-sanitizer

build-tsan/build.ninja:
	cmake -S . -B build-tsan $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=thread \
	    -DBUILD_EXTRAS=OFF

# Only the test programs whose code the timer interrupt shares with the foreground, and the
# library's, whose songs play on threads side by side.
test-tsan: deps build-tsan/build.ninja
	cmake --build build-tsan -j $(JOBS) --target pc_tests player_tests host_tests korvan_tests \
	    library_tests
	cd build-tsan && ctest -j $(JOBS) --output-on-failure -L '^(pc|player|host|korvan|library)$$'

# The two programs, their manual pages, the README and the shell completion, and libkorvan
# (shared and static, the header, korvan.pc and the CMake package) under PREFIX (/usr/local;
# PREFIX=$$HOME/.local needs no root). DESTDIR is honoured.
INSTALLED_TARGETS := korvan brix korvan_shared korvan_static

install:
	@tools/install-deps.sh run
	@$(MAKE) --no-print-directory build/build.ninja
	cmake --build build -j $(JOBS) --target $(INSTALLED_TARGETS)
	cmake --install build --prefix "$(PREFIX)"

# A Debian package of the same files under /usr, in build/.
deb:
	@tools/install-deps.sh deb
	@$(MAKE) --no-print-directory build/build.ninja
	cmake --build build -j $(JOBS) --target $(INSTALLED_TARGETS)
	cd build && cpack -G DEB

build-release/build.ninja:
	cmake -S . -B build-release $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release

bench:
	@tools/install-deps.sh bench
	$(MAKE) build-release/build.ninja
	cmake --build build-release -j $(JOBS)
	@for b in build-release/bin/bench_*; do echo "== $$b"; $$b || exit 1; done

build-fuzz/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DBUILD_FUZZERS=ON

fuzz:
	@tools/install-deps.sh fuzz
	$(MAKE) build-fuzz/build.ninja
	cmake --build build-fuzz -j $(JOBS)

# The page: the engine compiled with Debian's Emscripten, and the page's files, a static site in
# build-web/site. Emscripten's optimiser needs Debian's JavaScript packages on NODE_PATH.
EMSCRIPTEN_ENV := NODE_PATH=/usr/share/nodejs

build-web/build.ninja:
	$(EMSCRIPTEN_ENV) emcmake cmake -S . -B build-web $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release

web:
	@tools/install-deps.sh web
	@$(MAKE) --no-print-directory build-web/build.ninja
	$(EMSCRIPTEN_ENV) cmake --build build-web -j $(JOBS)

# As root: `make run` and the configure step of `make test` with nothing installed but what a new
# machine ships and their package sets add (the other packages hidden in a mount namespace).
check-new-machine: deps
	tools/new_machine_check.py

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build build-asan build-tsan build-release build-fuzz build-web

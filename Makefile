# The two set-up commands of the README, and a few shortcuts.
#   make run      installs what is missing, builds the game (Release) and runs it with data/
#   make test     installs what is missing, builds with the sanitizers, runs every test,
#                 replays every fuzz corpus, checks that the Release build (game, tools,
#                 benchmarks) builds too, and installs that build into a temporary prefix and
#                 checks it works installed
#   make fuzz     builds the fuzz targets (clang) and runs each for FUZZ_TIME seconds
#                 (default 60); FUZZ_TARGETS="ctl_text net" runs only those
#   make package  the Debian packages orvandel and orvandel-lobbyd in build/package, checked
#                 by lintian and unpacked and checked as the installed game
#   make lobby    serves a lobby on this machine for `make run` (see the README's Online play)
JOBS  ?= $(shell nproc)
CMAKE ?= cmake
GEN   := -G Ninja

FUZZ_TIME ?= 60
FUZZ_TARGETS ?=
FUZZ_JOBS ?=
fuzz_jobs = $(if $(FUZZ_JOBS),--jobs $(FUZZ_JOBS))

.PHONY: run test deps release asan bench content-check fuzz fuzz-replay install-check package clean lobby

deps:
	./scripts/install-deps

release: deps
	$(CMAKE) -S . -B build/release $(GEN) -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCH=ON
	$(CMAKE) --build build/release -j $(JOBS)

asan: deps
	$(CMAKE) -S . -B build/asan $(GEN) -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=ON -DORV_BUILD_TESTS=ON
	$(CMAKE) --build build/asan -j $(JOBS)

run: release
	./build/release/bin/orvandel --data "$(CURDIR)/data"

# A lobby server in build/lobby, made on first use, in the foreground until
# Ctrl+C; its server.cfg goes into data/, where `make run` looks for it.
LOBBY_DIR  ?= build/lobby
LOBBY_HOST ?= 127.0.0.1
LOBBY_PORT ?= 4996
lobby: release
	@test -f "$(LOBBY_DIR)/server.key" || ./build/release/bin/orvandel-lobbyd --init "$(LOBBY_DIR)" --host "$(LOBBY_HOST)" --port "$(LOBBY_PORT)" > /dev/null
	cp "$(LOBBY_DIR)/server.cfg" data/server.cfg
	@echo "make lobby: data/server.cfg names $$(head -n 1 data/server.cfg); Ctrl+C stops the server"
	./build/release/bin/orvandel-lobbyd "$(LOBBY_DIR)"

test: asan
	cd build/asan && ctest --output-on-failure -j $(JOBS) --timeout 600
	$(MAKE) content-check
	$(MAKE) fuzz-replay
	$(MAKE) release
	$(MAKE) install-check

# The Release build installed into a temporary prefix, as a player gets it (no new build).
install-check:
	tests/startup/install-check --build build/release

# A Release build of its own with Debian's hardening flags and the game in /usr/games, its
# packages made by CPack, lintian (no error allowed), and the unpacked packages checked as
# the installed game.
package: deps
	$(CMAKE) -S . -B build/package $(GEN) -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF \
	  -DORV_BUILD_BENCH=OFF -DORV_GAMES_DIR=games \
	  -DCMAKE_C_FLAGS="$$(dpkg-buildflags --get CFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)"
	$(CMAKE) --build build/package -j $(JOBS)
	rm -f build/package/*.deb
	cd build/package && cpack
	lintian --fail-on error --info build/package/*.deb
	tests/startup/install-check --debs build/package

# The content made by scripts: every picture and sound the game names is there and in order,
# and data/lookup.dat is the table scripts/build-lookup makes.
content-check: deps
	./scripts/check-art
	./scripts/check-audio --quiet
	python3 -m unittest discover -s audio/tests
	./scripts/build-lookup --check

# Every fuzz target over its seed corpus, then a fixed number of mutations: an input
# that once failed fails the build again.
fuzz-replay: deps
	./scripts/run-fuzz --replay $(fuzz_jobs)

fuzz: deps
	./scripts/run-fuzz --time $(FUZZ_TIME) $(fuzz_jobs) $(FUZZ_TARGETS)

bench: release
	./scripts/run-bench

clean:
	rm -rf build

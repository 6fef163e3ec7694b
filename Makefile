# Quick start: `make run` builds and starts the program, `make test` runs every test.
# Both first install the missing Debian packages listed in packages.txt.

JOBS      ?= $(shell nproc)
DEBUG_DIR  := build/debug
RELEASE_DIR := build/release
CMAKE_GEN  := -G Ninja

.PHONY: all deps run test bench fuzz build-release build-debug clean

all: build-release

deps:
	@scripts/install-deps.sh

$(RELEASE_DIR)/build.ninja: | deps
	cmake -S . -B $(RELEASE_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release

$(DEBUG_DIR)/build.ninja: | deps
	cmake -S . -B $(DEBUG_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DVARNETT_SANITIZE=ON

build-release: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS)

build-debug: deps $(DEBUG_DIR)/build.ninja
	cmake --build $(DEBUG_DIR) -j $(JOBS)

run: build-release
	$(RELEASE_DIR)/bin/varnett $(ARGS)

# Every test runs twice: under the sanitizers, and optimised as the program ships (some faults
# show only in one of the two).
test: build-debug build-release
	cd $(DEBUG_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600
	cd $(RELEASE_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The benchmarks' peers (bench/packages.txt) are installed here only; configuring again lets
# the build find them.
bench: deps $(RELEASE_DIR)/build.ninja
	@scripts/install-deps.sh bench/packages.txt
	cmake -S . -B $(RELEASE_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	@set -e; for b in $(RELEASE_DIR)/bin/bench_*; do [ -x "$$b" ] && "$$b"; done

# Fuzzing: every reader's harness built with clang, libFuzzer and the address and
# undefined-behaviour sanitizers, each run FUZZ_SECONDS (default 60) with memory and time
# limits (fuzz/run.sh). `make test` replays the seeds and past finds in the normal builds.
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 60

$(FUZZ_DIR)/build.ninja:
	@scripts/install-deps.sh packages.txt fuzz/packages.txt
	cmake -S . -B $(FUZZ_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
	  -DVARNETT_SANITIZE=ON -DVARNETT_FUZZ=ON -DVARNETT_TESTS=OFF -DVARNETT_BENCH=OFF

fuzz: $(FUZZ_DIR)/build.ninja
	@scripts/install-deps.sh packages.txt fuzz/packages.txt
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run.sh $(FUZZ_DIR) $(FUZZERS)

clean:
	rm -rf build

# Busbay: the two commands a player or developer needs are `make run` and `make test`.
PRESET ?= release
BUILD  := build/$(PRESET)
JOBS   ?= $(shell nproc)
WERROR ?= OFF
CTEST_ARGS ?=
# Debug information level (-gN), empty for what the build type says; a folder of sounds
# synthesised by another build of these sources, to copy instead of synthesising again. Both
# are given at every configure, so they hold for one run only (CI uses them).
DEBUG_INFO ?=
SOUNDS_FROM ?=
# ON: each target compiled as a few large files (CMake's unity build), faster from scratch but
# slower to rebuild after a small change; CI turns it on. Given at every configure, like the above.
UNITY ?= OFF

.PHONY: all deps configure build run test bench package fuzz format clean

all: build

deps:
	@bash scripts/install-deps

configure: deps
	@cmake --preset $(PRESET) -DBUSBAY_WERROR=$(WERROR) -DBUSBAY_DEBUG_INFO=$(DEBUG_INFO) \
	  -DBUSBAY_SOUNDS_FROM='$(SOUNDS_FROM)' \
	  -DCMAKE_UNITY_BUILD=$(UNITY) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The window on the first level; on a machine without a display, the same level headless,
# driven by its example script.
run: build
	@if [ -n "$$DISPLAY" ]; then $(BUILD)/busbay; else \
	  echo "make run: no display; playing the first level headless (examples/park-s1-01.txt)"; \
	  $(BUILD)/busbay --headless --level s1-01 --script examples/park-s1-01.txt; fi

test: build
	@# Tests that draw need an X display: without one, they run on a virtual one (Xvfb).
	@cd $(BUILD) && if [ -z "$$DISPLAY" ] && command -v xvfb-run >/dev/null; then xvfb="xvfb-run -a"; fi; \
	  $$xvfb ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

bench: build
	@$(BUILD)/busbay_bench

# A Debian package (build/<preset>/busbay_<version>_<arch>.deb) of the build's own install.
package: build
	@cd $(BUILD) && cpack -G DEB >/dev/null && ls $(CURDIR)/$(BUILD)/busbay_*.deb

# libFuzzer targets for reading save documents (clang); not part of `make test`.
FUZZ_SECONDS ?= 60
fuzz:
	@bash scripts/install-deps clang
	@bash scripts/fuzz $(FUZZ_SECONDS)

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.hpp')

clean:
	@rm -rf build

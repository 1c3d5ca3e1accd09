# The project's entry points. Each installs what it is missing first (scripts/bootstrap is a no-op
# when everything is there), so a fresh clone needs nothing but `make test` or `make run`.
BUILD := build
NATIVE := $(BUILD)/native
WINDOWS := $(BUILD)/windows
JOBS ?= $(shell nproc)
# Where the machine's Node.js is too old for the web build, bootstrap fetches one here.
export PATH := $(CURDIR)/$(BUILD)/node/bin:$(PATH)

# What the page is built from: a build with none of them changed leaves dist/ as it is, so the
# native build finds nothing to embed again. The folders count too, for files added or removed.
WEB_INPUTS := $(shell find web/src -print) \
  $(wildcard web/index.html web/package.json web/package-lock.json web/vite.config.ts web/tsconfig.json)

.PHONY: bootstrap web native build build-windows package run test test-debian13 test-native test-web test-preview test-desktop bench fuzz clean

# What the targets named on the command line need beyond building, running and packaging the
# app: the purposes passed to scripts/bootstrap, whose one run in a `make` installs them all
# before anything builds. Taken from all the goals at once, because what several goals share
# (bootstrap, the native build) is made only once, for all of them: `make build test` builds the
# native tests too. They build only where GoogleTest is installed, for test and bench.
goal_needs = $(if $(filter $(1),$(MAKECMDGOALS)),$(2))
BOOTSTRAP := $(sort $(call goal_needs,test,test windows fuzz) $(call goal_needs,bench,test) \
  $(call goal_needs,build-windows,windows) $(call goal_needs,fuzz,fuzz) $(call goal_needs,test-debian13,debian13))
NATIVE_TESTS := $(if $(filter test bench,$(MAKECMDGOALS)),ON,OFF)

bootstrap:
	@scripts/bootstrap $(BOOTSTRAP)

web: dist/index.html

dist/index.html: $(WEB_INPUTS) | bootstrap
	cd web && npm run --silent build

configure-native = cmake -S native -B $(NATIVE) -G Ninja -DCMAKE_BUILD_TYPE=$(or $(BUILD_TYPE),Release) \
  -DHALVORA_TESTS=$(NATIVE_TESTS) >/dev/null

native: web
	$(configure-native)
	cmake --build $(NATIVE) -j $(JOBS)
	@mkdir -p $(BUILD)/bin
	@ln -sf ../native/bin/halvora-local $(BUILD)/bin/halvora-local
	@ln -sf ../native/bin/halvora-invoke $(BUILD)/bin/halvora-invoke

build: native

# The core, halvora-invoke.exe and the test programs for Windows, cross-built with MinGW-w64 into
# $(WINDOWS)/bin; scripts/windows-deps builds the libraries once. The asset table is written by
# this machine's own embed tool, from build/native.
build-windows: web
	@scripts/windows-deps
	$(configure-native)
	cmake --build $(NATIVE) -j $(JOBS) --target halvora_embed_assets
	cmake -S native -B $(WINDOWS) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/native/cmake/mingw-w64.cmake \
	  -DHALVORA_EMBED_ASSETS=$(CURDIR)/$(NATIVE)/bin/halvora_embed_assets >/dev/null
	cmake --build $(WINDOWS) -j $(JOBS)

run: build
	@scripts/run-app

package: build
	cd $(NATIVE) && cpack -G DEB

test: package build-windows
	@scripts/test-all

bench: build
	@scripts/bench-all

# Each fuzz harness for FUZZ_SECONDS (300 by default), built with clang into build/fuzz.
fuzz: bootstrap web
	@scripts/fuzz

# `make test` on a fresh Debian 13 system under build/debian13 (a second full build: not part of
# `make test`).
test-debian13: bootstrap
	@scripts/in-debian 13 make test

# Never while a Debian system under build/ still has this machine's /dev, /sys or /proc mounted
# in it; --one-file-system keeps rm out of any such mount all the same.
clean:
	@bash -c '. scripts/chroot.sh && refuse_if_mounted $(BUILD)'
	rm -rf --one-file-system $(BUILD) dist

# The project's entry points. Each installs what is missing first (scripts/bootstrap is a no-op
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

.PHONY: bootstrap web native build build-windows package run test test-native test-web test-preview test-desktop bench fuzz clean

bootstrap:
	@scripts/bootstrap

web: dist/index.html

dist/index.html: $(WEB_INPUTS) | bootstrap
	cd web && npm run --silent build

configure-native := cmake -S native -B $(NATIVE) -G Ninja -DCMAKE_BUILD_TYPE=$(or $(BUILD_TYPE),Release) >/dev/null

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

clean:
	rm -rf $(BUILD) dist

# The project's entry points. Each installs what is missing first (scripts/bootstrap is a no-op
# when everything is there), so a fresh clone needs nothing but `make test` or `make run`.
BUILD := build
NATIVE := $(BUILD)/native
JOBS ?= $(shell nproc)

.PHONY: bootstrap web native build run test test-native test-web test-preview test-desktop bench clean

bootstrap:
	@scripts/bootstrap

web: bootstrap
	cd web && npm run --silent build

native: web
	cmake -S native -B $(NATIVE) -G Ninja -DCMAKE_BUILD_TYPE=$(or $(BUILD_TYPE),Release) >/dev/null
	cmake --build $(NATIVE) -j $(JOBS)
	@mkdir -p $(BUILD)/bin
	@ln -sf ../native/bin/halvora-local $(BUILD)/bin/halvora-local
	@ln -sf ../native/bin/halvora-invoke $(BUILD)/bin/halvora-invoke

build: native

run: build
	@scripts/run-app

test: build
	@scripts/test-all

bench: build
	@scripts/bench-all

clean:
	rm -rf $(BUILD) dist

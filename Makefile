# Everyday commands. Each one first installs whatever Debian packages are missing.
STATE ?= build/state
FUZZ_SECONDS ?= 20

.PHONY: all deps build run test firmware-arm fuzz bench clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev

# The board a person uses runs the optimised build; the sanitizers stay with the tests.
run: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release --target veka5-sim demo-resources
	@scripts/start-board build/bin/release $(STATE) --screenshot build/screen.png

test: build firmware-arm
	@ctest --preset dev
	@$(MAKE) --no-print-directory fuzz

firmware-arm: deps
	@cmake --preset arm >/dev/null
	@cmake --build --preset arm

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	@scripts/run-fuzzers build/bin/fuzz $(FUZZ_SECONDS)

bench: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release
	@scripts/run-benchmarks build/bin/release

clean:
	rm -rf build

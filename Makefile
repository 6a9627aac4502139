# Everyday commands. Each one first installs whatever Debian packages are missing.
STATE ?= build/state
FUZZ_SECONDS ?= 20
ARGS ?=
# The browser view of `make run`: [ADDR:]PORT, or empty for none.
WEB ?= 8080
FUZZ_RUNS ?= 10000000
FUZZ_WORKERS ?= 6

.PHONY: all deps build run test check firmware-arm fuzz fuzz-build fuzz-long bench clean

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
	@scripts/start-board build/bin/release $(STATE) --screenshot build/screen.png $(if $(WEB),--web $(WEB)) $(ARGS)

# Every test, the ARM build and every fuzzer for FUZZ_SECONDS; the last line is the verdict.
test: build firmware-arm fuzz-build
	@scripts/run-tests --fuzz $(FUZZ_SECONDS)

# Everything but the fuzzers.
check: build firmware-arm
	@scripts/run-tests

firmware-arm: deps
	@cmake --preset arm >/dev/null
	@cmake --build --preset arm

fuzz-build: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz

fuzz: fuzz-build
	@scripts/run-fuzzers build/bin/fuzz $(FUZZ_SECONDS)

# A long campaign, not part of make test nor CI: every harness to FUZZ_RUNS inputs.
fuzz-long: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	@scripts/run-fuzzers --long build/bin/fuzz $(FUZZ_RUNS) $(FUZZ_WORKERS)

bench: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release
	@scripts/run-benchmarks build/bin/release

clean:
	rm -rf build

# Convenience targets around CMake; see README.md.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: build demo test bench clean

build:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# Writes the sample BBS into $(BUILD)/demo and builds its five pages there.
demo: build
	rm -rf $(BUILD)/demo
	$(BUILD)/webtally-setup sample $(BUILD)/demo
	cd $(BUILD)/demo && ../webtally all
	@echo
	@echo "The five pages are in $(BUILD)/demo/WWW:"
	@for page in USERS BBSLIST LASTCALL NODELIST HISTORY; do echo "  $(BUILD)/demo/WWW/$$page.htm"; done

test: build
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

# Release build, a large sample BBS, timings against cat and peak memory,
# then the micro-benchmarks; see bench/README.md. CI=true for a small run.
bench:
	bench/run.sh

clean:
	rm -rf $(BUILD)

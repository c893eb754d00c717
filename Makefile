# Convenience targets around CMake; see README.md.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# Passed on to ctest by make test: -R or -E and a pattern choose tests.
CTEST_FLAGS ?=

.PHONY: build demo test bench package browser-check windows windows-test clean

build:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# Writes the sample BBS into $(BUILD)/demo and builds its five pages there.
demo: build
	rm -rf $(BUILD)/demo
	$(BUILD)/webtally-setup sample $(BUILD)/demo
	cd $(BUILD)/demo && ../webtally all
	@echo
	@echo "The five pages, the top lists and their front page are in $(abspath $(BUILD))/demo/WWW; open this one in a browser:"
	@echo "  file://$(abspath $(BUILD))/demo/WWW/INDEX.htm"
	@echo "To build them again (say after changing a template in $(abspath $(BUILD))/demo/TEMPLATES):"
	@echo "  cd $(abspath $(BUILD))/demo && $(abspath $(BUILD))/webtally all"

# Without GoogleTest the build has no tests; say so rather than run none.
test: build
	@grep -q '^WEBTALLY_HAVE_TESTS:INTERNAL=ON$$' $(BUILD)/CMakeCache.txt || \
	  { echo "make test needs GoogleTest: apt-get install libgtest-dev, then make test again." >&2; exit 1; }
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS) $(CTEST_FLAGS)

# Release build, a large sample BBS, timings against cat and peak memory,
# instructions per listed row (callgrind), then the micro-benchmarks; see
# bench/README.md. CI=true for a small run.
bench:
	bench/run.sh

# A Debian package of a Release build, in build-package/.
package:
	cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DWEBTALLY_TESTS=OFF
	cmake --build build-package -j $(JOBS)
	cd build-package && cpack -G DEB

# The sample's front page and five pages in headless Chromium (links,
# contrast, width), light and dark, desktop and
# phone width; screenshots in $(BUILD)/browser-check.
browser-check: demo
	python3 tests/browser_check.py $(BUILD)/demo/WWW $(BUILD)/browser-check

# 64-bit Windows programs cross-built with MinGW-w64, statically linked, and
# build-windows/webtally-VERSION-win64.zip with them, the sample templates,
# the manual pages as plain text, the README and the licence.
WINDOWS_BUILD ?= build-windows
# Wine keeps its state in a prefix of the build's own, and stays quiet.
WINE_ENV = WINEDEBUG=-all WINEPREFIX=$(abspath $(WINDOWS_BUILD))/wine-prefix
# The prefix is made once, and one Wine server kept up (for a minute after
# its last program) before programs start side by side: several starting
# one of their own at the same moment may fail to start at all.
# (A server already up refuses to start a second one, which is as good.)
WINE_UP = if command -v wineserver >/dev/null 2>&1; then \
	  $(WINE_ENV) wineserver -p 60 2>/dev/null || true; $(WINE_ENV) wineboot -i >/dev/null 2>&1 || true; fi
windows:
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	$(WINE_UP)
	$(WINE_ENV) cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	cd $(WINDOWS_BUILD) && cpack -G ZIP

# The unit and end-to-end tests of the Windows build, under Wine.
windows-test: windows
	@grep -q '^WEBTALLY_HAVE_TESTS:INTERNAL=ON$$' $(WINDOWS_BUILD)/CMakeCache.txt || \
	  { echo "make windows-test needs GoogleTest's sources: apt-get install libgtest-dev, then make windows-test again." >&2; exit 1; }
# Wine now and then fails to start a program at all (it ends at once, with
# no output, under load, or CreateProcess fails with an internal error);
# such a test gets up to two more starts, since two such failures in a row
# have been seen in one run. A test that fails three times fails the target.
	$(WINE_UP)
	$(WINE_ENV) ctest --test-dir $(WINDOWS_BUILD) --output-on-failure --no-tests=error -j $(JOBS) --repeat until-pass:3

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD)

# Thin driver around CMake so that a new user needs one command for each job.
BUILD ?= build
WINDOWS ?= build-windows
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# More CMake options for every build, e.g. MIS_CMAKE_ARGS=-DMIS_WERROR=ON (CI).
MIS_CMAKE_ARGS ?=
# Only the build's own lines, not make's "Entering directory" around them.
MAKEFLAGS += --no-print-directory

configure = cmake -S . -B $(1) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(MIS_CMAKE_ARGS) $(2) >/dev/null
# What a job needs beyond a compiler, CMake and make (tools/needs.sh): installed
# when run as root, else named; a job that cannot go on without it stops.
needs = bash tools/needs.sh $(1) $(2)
# ctest, then one line for every skipped test saying why (tools/run-tests.sh).
run-tests = bash tools/run-tests.sh $(1) --output-on-failure -j $(JOBS)

.PHONY: run test test-windows test-asan fuzz build clean package package-windows

# The program alone: no GoogleTest, no tests. The build shows what it compiles
# but not the "Built target" line of every target that was up to date. End of
# input, the way a piped session ends, gives status 1, which is no make error
# here.
run:
	@$(call needs,build)
	@$(call configure,$(BUILD))
	@bash -o pipefail -c 'cmake --build $(BUILD) -j $(JOBS) --target mis | sed "/Built target/d"'
	@./$(BUILD)/mis; status=$$?; [ $$status -eq 1 ] || exit $$status

build:
	@$(call needs,build)
	@$(call configure,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS)

# Finds, builds or installs what the tests need first.
test:
	@$(call needs,build)
	@$(call configure,$(BUILD))
	@$(call needs,test,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS)
	@$(call run-tests,$(BUILD))

# Cross-builds mis.exe with mingw-w64, runs its tests under wine, and runs
# this build's transcript tests against it.
# The workbook libraries are built for it once, from Debian's source packages
# (tools/windows-libraries.sh).
test-windows:
	@$(call needs,test-windows)
	@$(MAKE) build
	@bash tools/windows-libraries.sh $(abspath $(WINDOWS))/libraries
	@$(call configure,$(WINDOWS),-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
		-DMIS_WINDOWS_LIBRARIES=$(abspath $(WINDOWS))/libraries \
		-DMIS_GTEST_SOURCE=/usr/src/googletest -DMIS_HOST_TESTS=$(abspath $(BUILD))/mis_tests)
	cmake --build $(WINDOWS) -j $(JOBS)
	@$(call run-tests,$(WINDOWS))

# Every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer
# (leaks included); the first finding fails the run.
test-asan:
	@$(call needs,build)
	@$(call configure,build-asan,-DMIS_SANITIZE=ON)
	@$(call needs,test,build-asan)
	cmake --build build-asan -j $(JOBS)
	@$(call run-tests,build-asan)

# The session and workbook fuzzers for FUZZ_SECONDS (needs clang); see fuzz/run.sh.
FUZZ_SECONDS ?= 60
fuzz:
	@$(call needs,build)
	@$(call needs,fuzz)
	bash fuzz/run.sh $(FUZZ_SECONDS)

# The release packages: build/mis_VERSION_ARCH.deb (under umask 022, of which
# CPack takes the modes of the .deb's members), and, after the Windows build
# and its tests, build-windows/mis-VERSION-win64.zip.
package:
	@$(call needs,package)
	@$(MAKE) build
	cd $(BUILD) && umask 022 && cpack -G DEB
package-windows: test-windows
	cd $(WINDOWS) && cpack -G ZIP

clean:
	rm -rf $(BUILD) $(WINDOWS)

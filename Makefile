# Thin driver around CMake so that a new user needs one command for each job.
BUILD ?= build
WINDOWS ?= build-windows
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test test-windows test-asan fuzz build clean package package-windows

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/mis

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Cross-builds mis.exe with mingw-w64, runs its tests under wine, and runs
# this build's transcript tests against it.
test-windows: build
	cmake -S . -B $(WINDOWS) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
		-DMIS_GTEST_SOURCE=/usr/src/googletest -DMIS_HOST_TESTS=$(abspath $(BUILD))/mis_tests >/dev/null
	cmake --build $(WINDOWS) -j $(JOBS)
	cd $(WINDOWS) && ctest --output-on-failure -j $(JOBS)

# Every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer
# (leaks included); the first finding fails the run.
test-asan:
	cmake -S . -B build-asan -DMIS_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

# The session fuzzer for FUZZ_SECONDS (needs clang); see fuzz/run.sh.
FUZZ_SECONDS ?= 60
fuzz:
	bash fuzz/run.sh $(FUZZ_SECONDS)

# The release packages: build/mis_VERSION_ARCH.deb (under umask 022, of which
# CPack takes the modes of the .deb's members), and, after the Windows build
# and its tests, build-windows/mis-VERSION-win64.zip.
package: build
	cd $(BUILD) && umask 022 && cpack -G DEB
package-windows: test-windows
	cd $(WINDOWS) && cpack -G ZIP

clean:
	rm -rf $(BUILD) $(WINDOWS)

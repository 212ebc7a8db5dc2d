# The two set-up commands: `make run` and `make test` (see README.md).
JOBS ?= $(shell nproc)

.PHONY: run test test-tsan test-reduced build build-test bench deps deps-test clean install
PREFIX ?= $(HOME)/.local

deps:
	@tools/install-deps.sh run

deps-test:
	@tools/install-deps.sh test

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKADENZO_BENCH=OFF
	cmake --build build -j $(JOBS)

run: build
	cd build/run && ../kadenzo

# The test builds keep line tables only (-g1): all the sanitizers' reports
# need, for a fifth less compile time than full debug information. Configure
# a build of your own with -g to step through code in a debugger.
build-test: deps-test
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DKADENZO_SANITIZE=ON -DKADENZO_TESTS=ON -DKADENZO_BENCH=OFF
	cmake --build build-test -j $(JOBS)

# The benchmark programs, in the Release build where their figures mean
# something (the sanitizer build of `make test` does not build them).
bench: deps-test
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKADENZO_BENCH=ON
	cmake --build build -j $(JOBS)

# Most of the longest tests run the program and wait on its clock, so one
# test more than there are cores keeps both cores busy.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) + 1 )))

test: build-test
	cd build-test && ctest --output-on-failure -j $(TEST_JOBS)
	$(MAKE) test-tsan

# The threaded tests again under ThreadSanitizer: any race or lock-order
# inversion it reports fails the run. One test per core: these tests keep
# their timing checks, and ThreadSanitizer makes every thread several times
# slower, so a third test at once made the JACK timing test miss its frame.
test-tsan: deps-test
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DKADENZO_TSAN=ON -DKADENZO_TESTS=ON
	cmake --build build-tsan -j $(JOBS) --target threaded_tests
	cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp" ctest --output-on-failure -j $(JOBS)

# A build without the optional back ends (JACK, ALSA, FluidSynth): it must
# configure, build and pass the tests of what it has. Not part of `make
# test`: from a cold compiler cache it costs minutes, not seconds.
test-reduced: deps-test
	cmake -S . -B build-reduced -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g0" -DKADENZO_TESTS=ON -DKADENZO_BENCH=OFF -DKADENZO_WITH_JACK=OFF -DKADENZO_WITH_ALSA=OFF -DKADENZO_WITH_FLUIDSYNTH=OFF
	cmake --build build-reduced -j $(JOBS)
	cd build-reduced && ctest --output-on-failure -j $(TEST_JOBS)

install: build
	cmake --install build --prefix $(PREFIX)

clean:
	rm -rf build build-test build-tsan build-reduced

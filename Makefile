# Thin wrappers over the dependency script, CMake and CTest.
BUILD ?= build
JOBS  ?= $(shell nproc)
# Most test programs wait (on timers, the fake service, the sound sink) far
# longer than they compute: ctest runs twice as many at once as there are
# build jobs.
TEST_JOBS ?= $(shell expr $(JOBS) \* 2)
# WERROR=ON turns every compiler warning into an error (CI builds so).
WERROR ?= OFF
# Where `make install` puts the program.
PREFIX ?= /usr/local

.PHONY: deps configure program build run install demo test tsan asan bench fuzz fuzz-local clean

# The packages of the program; the targets of the tests and benchmarks ask
# for their tools as well (scripts/install-deps --tests, --bench).
DEPS_FLAGS ?=
deps:
	bash scripts/install-deps $(DEPS_FLAGS)

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONVI_WERROR=$(WERROR)

# The program, the libraries it links and the web engine's module, which
# it depends on; no test program.
program: configure
	cmake --build $(BUILD) -j $(JOBS) --target sonviplayer

# Everything, the test programs included.
build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: program
	$(BUILD)/src/sonviplayer

install: program
	cmake --install $(BUILD) --prefix $(PREFIX)

# The demo service on loopback, and the program pointed at it with a demo
# profile of its own (scripts/demo).
demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target sonviplayer sonvi_demoservice
	bash scripts/demo $(BUILD)

test: DEPS_FLAGS = --tests
test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen SONVI_AUDIO_SINK=fakesink ctest --output-on-failure -j $(TEST_JOBS) --timeout 900

# The tests whose point is threads, built with ThreadSanitizer: the store,
# the readers and loaders on worker threads, and the engine, whose callbacks
# run on GStreamer's streaming threads (playback, streams, the equaliser, the
# spectrum samples) and which reads tags from several threads at once.
# tests/tsan/qt.supp says what of Qt, GLib and GStreamer the checker leaves
# alone. Each race planted on purpose in tests/tsan/plantedrace is a test of
# its own (tst_plantedrace_<kind>) that passes only when ThreadSanitizer
# reports it: the run fails if the suppressions or options hide one. The
# longest access history (history_size=7) keeps the stack of a report's
# earlier access, which the suppressions match on too.
TSAN_TESTS = tst_serverlists tst_threads tst_serverlist tst_readerfailures tst_fileloader tst_purchasejob \
  tst_musicrows tst_picturepreload tst_cloudfavourites \
  tst_soundcore tst_soundcorestream tst_equalizer tst_visual tst_fileformats tst_metadatamanager
tsan: DEPS_FLAGS = --tests
tsan: deps
	cmake -S . -B $(BUILD)-tsan -DCMAKE_BUILD_TYPE=Debug -DSONVI_TSAN=ON -DSONVI_WERROR=$(WERROR)
	cmake --build $(BUILD)-tsan -j $(JOBS) --target $(TSAN_TESTS) tst_plantedrace
	cd $(BUILD)-tsan && QT_QPA_PLATFORM=offscreen SONVI_AUDIO_SINK=fakesink \
	  TSAN_OPTIONS="halt_on_error=1 history_size=7 suppressions=$(CURDIR)/tests/tsan/qt.supp" \
	  ctest --output-on-failure -j $(JOBS) --timeout 900 \
	    -R "^($(subst $(eval) ,|,$(strip $(TSAN_TESTS))))$$|^tst_plantedrace_"

# Every test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
# Leak checking is off: Qt, QtWebKit, fontconfig and GStreamer keep their
# process-wide caches, registries and threads until exit on purpose, so the
# leak report would be theirs; use-after-free, overflows and undefined
# behaviour in our code are what this run is for.
ASAN_ENV = QT_QPA_PLATFORM=offscreen SONVI_AUDIO_SINK=fakesink \
  ASAN_OPTIONS="detect_leaks=0" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
asan: DEPS_FLAGS = --tests
asan: deps
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DSONVI_ASAN=ON -DSONVI_WERROR=$(WERROR)
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && $(ASAN_ENV) ctest --output-on-failure -j $(TEST_JOBS) --timeout 900

# Every benchmark runs and prints its figures even when an earlier one
# missed its floor; the run still fails at the end if any did.
bench: DEPS_FLAGS = --bench
bench: deps
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DSONVI_BUILD_TESTS=OFF -DSONVI_BUILD_BENCH=ON
	cmake --build $(BUILD)-bench -j $(JOBS)
	cmake --build $(BUILD)-bench --target run-bench -- -k

# The answer readers' XML walk under libFuzzer (clang, AddressSanitizer),
# for FUZZ_SECONDS; never part of `make test`. Crash inputs are left in
# $(BUILD)-fuzz/fuzz/crashes/ and belong in tests/service/answerfuzz/cases/.
FUZZ_SECONDS ?= 120
fuzz:
	bash scripts/install-deps --fuzz
	cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DSONVI_FUZZ=ON \
	  -DSONVI_BUILD_TESTS=OFF -DSONVI_FUZZ_SECONDS=$(FUZZ_SECONDS)
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzz_service_answers
	cmake --build $(BUILD)-fuzz --target run-fuzz

# The same for the readers of the phone's messages, the pages' messages and
# the download tasks' progress files; crash inputs belong in
# tests/service/inputfuzz/cases/.
fuzz-local:
	bash scripts/install-deps --fuzz
	cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DSONVI_FUZZ=ON \
	  -DSONVI_BUILD_TESTS=OFF -DSONVI_FUZZ_SECONDS=$(FUZZ_SECONDS)
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzz_local_inputs
	cmake --build $(BUILD)-fuzz --target run-fuzz-local

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-tsan $(BUILD)-asan $(BUILD)-fuzz

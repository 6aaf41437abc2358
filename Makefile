# The two everyday commands: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run program test build deps configure fuzz fuzz-run clean test-asan test-tsan check install uninstall

# The program's standard output is the message channel, so everything the build prints goes to
# standard error: `make -s run < msgs.txt | jq .` sees nothing but replies.
run:
	@$(MAKE) --no-print-directory program >&2
	@$(BUILD)/bin/KestravaSprocall

# The program and the GStreamer plug-ins it loads, without the tests, benchmarks and fuzz replays.
program: configure
	cmake --build $(BUILD) -j$(JOBS) --target sprocall_program

# A per-user install a browser can start: the program, its pictures and plug-ins in
# $(PREFIX)/lib/sprocall, and the host manifest (name org.sprocall.host) for Chromium and Chrome
# in ~/.config/<browser>/NativeMessagingHosts, allowing the extensions in ORIGINS
# (chrome-extension://<id>/, several separated by spaces). `make uninstall` removes all of it.
PREFIX ?= $(HOME)/.local
ORIGINS ?=
install: program
	SPROCALL_ALLOWED_ORIGINS='$(ORIGINS)' cmake --install $(BUILD) --prefix '$(PREFIX)'

uninstall:
	cmake -DPREFIX='$(PREFIX)' -P cmake/SprocallUninstall.cmake

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

configure: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

deps:
	@scripts/install-deps

# libFuzzer targets, built with clang and AddressSanitizer in their own tree.
fuzz: deps
	@test -f build-fuzz/build.ninja || CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja \
		-DSPROCALL_FUZZ=ON -DSANITIZE=address,undefined -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-fuzz -j$(JOBS) --target sprocall_fuzzers

# The sanitizer suites, each in a build tree of its own: AddressSanitizer with
# UndefinedBehaviorSanitizer, and ThreadSanitizer. TSAN_LABEL=concurrency builds and runs only
# the tests of threads, queues, timers and pads (as CI does).
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
TSAN_LABEL ?=

# The ASan suite leaves out the Shuffled.<binary> runs (label "shuffled"): they repeat every
# test in one process to catch order dependence, which `make test` already does. ASAN_LABELS
# narrows it to tests carrying one of the labels (a ctest regular expression); empty runs all.
ASAN_LABELS ?=
test-asan: deps
	@test -f $(ASAN_BUILD)/build.ninja || cmake -S . -B $(ASAN_BUILD) -G Ninja -DSANITIZE=address,undefined $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j$(JOBS) -LE shuffled $(if $(ASAN_LABELS),-L '$(ASAN_LABELS)')

# What CI runs: the normal suite, the ASan suite, then the TSan suite's tests of threads, queues,
# timers and pads (one after the other, never in parallel: peer tests take fixed ports). On a
# machine of fewer than CHECK_FULL_ASAN_CORES cores the ASan stage keeps the unit, fuzz and
# concurrency tests and leaves the peer tests (real servers, mostly waiting) to the normal suite:
# on two cores the whole ASan suite alone would take most of an hour.
CHECK_FULL_ASAN_CORES ?= 4
CORES := $(shell nproc)
check:
	$(MAKE) --no-print-directory test
	$(MAKE) --no-print-directory test-asan \
		$(if $(shell test $(CORES) -lt $(CHECK_FULL_ASAN_CORES) && echo small),ASAN_LABELS='unit|fuzz|concurrency')
	$(MAKE) --no-print-directory test-tsan TSAN_LABEL=concurrency

test-tsan: deps
	@test -f $(TSAN_BUILD)/build.ninja || cmake -S . -B $(TSAN_BUILD) -G Ninja -DSANITIZE=thread $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j$(JOBS) $(if $(TSAN_LABEL),--target sprocall_$(TSAN_LABEL)_tests)
	cd $(TSAN_BUILD) && ctest --output-on-failure -j$(JOBS) $(if $(TSAN_LABEL),-L $(TSAN_LABEL))

# Runs every libFuzzer target of `make fuzz` for FUZZ_SECONDS from its seeds and dictionary.
FUZZ_SECONDS ?= 300
fuzz-run: fuzz
	scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS) $(JOBS)

# Google Benchmark programs under bench/: builds them all and runs each in turn; arguments for
# every one go in BENCH_ARGS (for example BENCH_ARGS=--benchmark_filter=Deblock).
.PHONY: bench
BENCH_ARGS ?=
bench: configure
	cmake --build $(BUILD) -j$(JOBS) --target sprocall_benchmarks
	@set -e; for b in $$(cat $(BUILD)/bench/benchmarks.txt); do \
		echo "== $$b"; $$b $(BENCH_ARGS); done

clean:
	rm -rf $(BUILD) build-fuzz $(ASAN_BUILD) $(TSAN_BUILD)

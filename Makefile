# The two everyday commands: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = parse_numbers read_data_file run_dialogue check_verdict names_and_arguments
FUZZ_DIR      = $(abspath $(FUZZ_BUILD))
FUZZ_JOBS    ?= 1
FUZZ_JOBS_FLAGS = $(if $(filter-out 1,$(FUZZ_JOBS)),-jobs=$(FUZZ_JOBS) -workers=$(FUZZ_JOBS))
FUZZ_JOBS_SAID  = $(if $(filter-out 1,$(FUZZ_JOBS)), in $(FUZZ_JOBS) processes)
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX     ?= /usr/local

.PHONY: all build program run test test-release test-sanitized test-exhaustive bench fuzz install clean

all: build

$(BUILD)/CMakeCache.txt:
	$(QUIET)cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(TO_NULL)

# Everything: the program, the companion, the tests and the benchmarks.
build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The program alone, quietly: the build's own lines go to standard output and
# are dropped; the compiler's messages go to standard error and show.
program: QUIET = @
program: TO_NULL = >/dev/null
program: $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS) --target biplot-compare >/dev/null

# Builds the program and starts it in the current directory, on this terminal.
run: program
	@./$(BUILD)/biplot-compare

test: test-release test-sanitized

# The checks labelled `exhaustive` take minutes: make test-exhaustive runs them.
test-release: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE exhaustive
	@sh r/run_tests.sh --missing

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBIPLOT_SANITIZE=ON

test-sanitized: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) -LE exhaustive

# The writer on every 32-bit pattern, in the Release build (up to 8 threads).
test-exhaustive: build
	cd $(BUILD) && ctest --output-on-failure -L exhaustive

# The conversion benchmarks, then whole runs on generated inputs and their R
# peer (when R is installed), then the permutation test of biplot-tools, its
# relate and bootstrap statistics, and its explain and plot on the largest
# run (when it is built).
bench: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	./$(BUILD)/conversion_bench
	./$(BUILD)/whole_run_timing ./$(BUILD)/biplot-compare
	@if command -v Rscript >/dev/null 2>&1; then Rscript r/bench/weights_peer.R ./$(BUILD)/make_data ./$(BUILD)/biplot-compare; else echo "R peer skipped: install R (Debian: apt-get install r-base-core)"; fi
	@if [ -x ./$(BUILD)/permutation_timing ]; then ./$(BUILD)/permutation_timing; fi
	@if [ -x ./$(BUILD)/statistics_timing ]; then ./$(BUILD)/statistics_timing; fi
	@if [ -x ./$(BUILD)/explain_plot_timing ]; then \
	  ./$(BUILD)/explain_plot_timing ./$(BUILD)/biplot-compare ./$(BUILD)/biplot-tools; fi

$(FUZZ_BUILD)/CMakeCache.txt:
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBIPLOT_FUZZ=ON

# Runs each fuzz target for FUZZ_SECONDS, starting from the seed corpus; new
# inputs are kept in the build folder, a crash stops with its reproducer.
# FUZZ_JOBS above 1 runs that many fuzzing processes of each target side by
# side (libFuzzer's -jobs), their logs in the build folder. Every path given
# to a target is absolute: the targets work in a folder of their own, where a
# relative corpus or artifact path would lead nowhere.
fuzz: $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_DIR)/corpus/$$t $(FUZZ_DIR)/artifacts $(FUZZ_DIR)/jobs/$$t; \
	  rm -f $(FUZZ_DIR)/jobs/$$t/fuzz-*.log; \
	  echo "fuzzing $$t for $(FUZZ_SECONDS) s$(FUZZ_JOBS_SAID)"; \
	  ( cd $(FUZZ_DIR)/jobs/$$t && $(FUZZ_DIR)/fuzz_$$t $(FUZZ_JOBS_FLAGS) \
	    -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=4096 -timeout=20 \
	    -artifact_prefix=$(FUZZ_DIR)/artifacts/$$t- -print_final_stats=1 \
	    $(FUZZ_DIR)/corpus/$$t $(CURDIR)/fuzz/corpus/$$t ) 2>$(FUZZ_DIR)/$$t.log; \
	  status=$$?; \
	  if [ $$status -ne 0 ] || grep -q '^==[0-9]*== ERROR\|^SUMMARY: ' $(FUZZ_DIR)/$$t.log; then \
	    tail -n 60 $(FUZZ_DIR)/$$t.log; exit 1; fi; \
	  grep -E '^stat::number_of_executed_units|^Done' $(FUZZ_DIR)/$$t.log; \
	done

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)

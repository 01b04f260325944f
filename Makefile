# make run   - set up, build and start Tonelark in practice/
# make test  - set up, build and run every test, plain and under the sanitizers,
#              then a short fuzz run (about 30 s, every fuzz target at once)
# make fuzz  - the fuzz targets for a few minutes (FUZZ_SECONDS each, at once)
#
# Set-up installs the Debian packages the build needs (with apt-get when run
# as root; otherwise it prints the one apt-get line to run and stops).

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 180
FUZZ_SHORT_SECONDS ?= 30
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

# What building and running need; the tests' tools come on top.
RUN_PACKAGES  = g++ cmake pkg-config libncurses-dev libasound2-dev \
                libpulse-dev libcli11-dev libsndfile1-dev scdoc
TEST_PACKAGES = libgtest-dev libgmock-dev googletest tmux \
                pulseaudio pulseaudio-utils libasound2-plugins clang libclang-rt-14-dev
PACKAGES = $(RUN_PACKAGES) $(TEST_PACKAGES)
BENCH_PACKAGES = cw cwcp time

.PHONY: all run test setup bench-setup build build-asan unit-tests asan-tests lint fuzz fuzz-short clean

all: build

# install_missing LIST: installs the Debian packages of LIST not yet installed.
define install_missing
missing=""; \
	for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "Tonelark needs these Debian packages. Please run:"; \
	    echo "  sudo apt-get install -y$$missing"; \
	    exit 1; \
	  fi; \
	fi
endef

setup:
	@$(call install_missing,$(PACKAGES))

# The benchmarks also measure peer programs and use GNU time.
bench-setup: setup
	@$(call install_missing,$(BENCH_PACKAGES))

$(BUILD)/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN_BUILD)/CMakeCache.txt: | setup
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTONELARK_SANITIZE=ON

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

build-asan: setup $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target tonelark_tests

run: build
	@mkdir -p practice
	@for f in data/*; do [ -e "practice/$$(basename $$f)" ] || cp "$$f" practice/; done
	cd practice && ../$(BUILD)/tonelark

unit-tests: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The one test that opens the sound device is left out here: the system's
# ALSA plugins it loads keep memory the leak checker cannot trace back.
# It runs in the plain build with the rest.
asan-tests: build-asan
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  $(ASAN_BUILD)/tests/tonelark_tests --gtest_brief=1 \
	  --gtest_filter=-ToneSpeakersTest.OpeningTheSoundDeviceSaysNothingOnTheTerminal

lint:
	scripts/lint.sh

# libFuzzer targets, built with clang in a project of their own (fuzz/).
fuzz: setup
	fuzz/run.sh $(FUZZ_SECONDS) $(FUZZ_BUILD)

fuzz-short: setup
	fuzz/run.sh $(FUZZ_SHORT_SECONDS) $(FUZZ_BUILD)

# The plain suite runs last, so its summary closes the output.
test: lint fuzz-short asan-tests unit-tests

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)

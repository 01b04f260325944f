# make run   - set up, build and start Tonelark in practice/
# make test  - set up, build, lint and tidy, a short fuzz run (about 30 s, every
#              fuzz target at once), then every test under the sanitizers and plain
# make tidy  - clang-tidy over every production target as it compiles (.clang-tidy)
# make fuzz  - the fuzz targets for a few minutes (FUZZ_SECONDS each, at once)
# make install - build, then install the program, its man page, its shell
#              completions and its data files under PREFIX (/usr/local),
#              below DESTDIR when given
# make uninstall - remove what make install puts there (same PREFIX, DESTDIR)
# make deb   - the Debian package, built from a copy of the tree, into dist/
#
# Set-up installs the Debian packages that are missing (with apt-get when run
# as root; otherwise it prints the one apt-get line to run and stops): make
# run only what building and running need, make test the test tools too.
# No set-up installs a sound server beside one the machine already has.
# make packages prints what each would ask for on this machine.

BUILD      ?= build
ASAN_BUILD ?= build-asan
TIDY_BUILD ?= build-tidy
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 180
FUZZ_SHORT_SECONDS ?= 30
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX     ?= /usr/local
DESTDIR    ?=
# Lint fails on C++ files that differ from .clang-format; off skips that.
FORMAT_CHECK ?= on

# What building and running need; the tests' tools come on top. The
# private sound server of the real sound path test is added by
# tests/sound/server_packages.sh: PulseAudio only on a machine without a
# sound server of its own, nothing where PipeWire or PulseAudio is there.
RUN_PACKAGES  = g++ cmake pkg-config libncurses-dev libasound2-dev \
                libpulse-dev libcli11-dev libsndfile1-dev scdoc
TEST_PACKAGES = libgtest-dev libgmock-dev googletest tmux clang libclang-rt-dev clang-tidy clang-format \
                pulseaudio-utils libasound2-plugins man-db bsdextrautils xvfb kitty xdotool jq \
                $(DEB_PACKAGES) zsh
BENCH_PACKAGES = cw cwcp time ebook2cw
# What make deb needs on top of RUN_PACKAGES (make test has them too).
DEB_PACKAGES = build-essential debhelper fakeroot lintian
DEB_OUT ?= dist
SOUND_SERVER_PACKAGES = tests/sound/server_packages.sh

# Where set-up looks (a check of what a bare machine would be asked for can
# put stand-ins here: DPKG_QUERY=false).
DPKG_QUERY ?= dpkg-query
export DPKG_QUERY

.PHONY: all run test setup setup-test packages bench-setup build build-program build-tests build-asan \
        unit-tests asan-tests lint tidy fuzz fuzz-short install uninstall deb clean

all: build

# missing_packages LIST: the shell words that set $$missing to the Debian
# packages of LIST not yet installed.
define missing_packages
missing=""; \
	for p in $(1); do \
	  $(DPKG_QUERY) -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done
endef

# install_missing LIST: installs the Debian packages of LIST not yet installed.
define install_missing
$(call missing_packages,$(1)); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -qq && \
	      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	  else \
	    echo "Tonelark needs these Debian packages. Please run:"; \
	    echo "  sudo apt-get install -y --no-install-recommends$$missing"; \
	    exit 1; \
	  fi; \
	fi
endef

setup:
	@$(call install_missing,$(RUN_PACKAGES))

setup-test: setup
	@$(call install_missing,$(TEST_PACKAGES) $$($(SOUND_SERVER_PACKAGES)))

# What set-up would ask apt-get for on this machine, installing nothing.
packages:
	@$(call missing_packages,$(RUN_PACKAGES)); echo "make run installs:$${missing:- nothing}"
	@$(call missing_packages,$(TEST_PACKAGES) $$($(SOUND_SERVER_PACKAGES))); \
	  echo "make test adds:$${missing:- nothing}"

# The benchmarks also measure peer programs and use GNU time.
bench-setup: setup-test
	@$(call install_missing,$(BENCH_PACKAGES))

# The tests and benchmarks are built once GoogleTest is there (make test).
$(BUILD)/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN_BUILD)/CMakeCache.txt: | setup-test
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTONELARK_SANITIZE=ON -DTONELARK_TESTS=ON

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

build-program: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target tonelark

build-tests: setup-test $(BUILD)/CMakeCache.txt
	@grep -q '^TONELARK_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DTONELARK_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

build-asan: setup-test $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target tonelark_tests

run: build-program
	@mkdir -p practice
	@for f in data/*; do [ -e "practice/$$(basename $$f)" ] || cp "$$f" practice/; done
	cd practice && ../$(BUILD)/tonelark

install: build-program
	cmake --build $(BUILD) -j $(JOBS) --target tonelark_man tonelark_completions
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# Removes each file make install would put under PREFIX (listed by an install
# into a folder of its own), then the folders of Tonelark's own that it
# leaves empty.
uninstall: build-program
	cmake --build $(BUILD) -j $(JOBS) --target tonelark_man tonelark_completions
	@stage=$$(mktemp -d /tmp/tonelark-uninstall.XXXXXX) && \
	  DESTDIR="$$stage" cmake --install $(BUILD) --prefix "$(PREFIX)" >/dev/null && \
	  (cd "$$stage" && find . -type f -o -type l) | sed 's|^\.||' | while read -r f; do \
	    if [ -e "$(DESTDIR)$$f" ] || [ -L "$(DESTDIR)$$f" ]; then echo "Removing $(DESTDIR)$$f"; rm -f "$(DESTDIR)$$f"; fi; \
	  done; \
	  rm -rf "$$stage"; \
	  rmdir "$(DESTDIR)$(PREFIX)/share/tonelark" 2>/dev/null || true

deb: setup
	@$(call install_missing,$(DEB_PACKAGES))
	scripts/build_deb.sh . $(DEB_OUT) $(JOBS)

unit-tests: build-tests
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The one test that opens the sound device is left out here: the system's
# ALSA plugins it loads keep memory the leak checker cannot trace back.
# It runs in the plain build with the rest.
asan-tests: build-asan
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  $(ASAN_BUILD)/tests/tonelark_tests --gtest_brief=1 \
	  --gtest_filter=-ToneSpeakersTest.OpeningTheSoundDeviceSaysNothingOnTheTerminal

lint:
	FORMAT_CHECK=$(FORMAT_CHECK) scripts/lint.sh

# clang-tidy over every production folder as it compiles, in a build tree
# of its own (TONELARK_TIDY): a finding fails the build, and only what
# changed is checked again.
$(TIDY_BUILD)/CMakeCache.txt: | setup-test
	cmake -S . -B $(TIDY_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONELARK_TESTS=OFF -DTONELARK_TIDY=ON

tidy: setup-test $(TIDY_BUILD)/CMakeCache.txt
	cmake --build $(TIDY_BUILD) -j $(JOBS)

# libFuzzer targets, built with clang in a project of their own (fuzz/).
# The long round keeps what it finds; the short one starts from the
# checked-in seeds each time, so two runs try the same inputs.
fuzz: setup-test
	fuzz/run.sh $(FUZZ_SECONDS) $(FUZZ_BUILD)

fuzz-short: setup-test
	fuzz/run.sh $(FUZZ_SHORT_SECONDS) $(FUZZ_BUILD) repeatable

# The plain suite runs last, so its summary closes the output.
test: lint tidy fuzz-short asan-tests unit-tests

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TIDY_BUILD) $(FUZZ_BUILD)

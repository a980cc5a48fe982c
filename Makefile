# Two commands matter: `make run` and `make test`. Both install what is missing first: `make run`
# only what the program needs, `make test` also what the tests need.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
# What the program needs to build and run (the window's font included), and what only the tests,
# fuzzing and benchmarks need (an X server, typed keys, screenshots and a small window manager
# for the window's tests).
PROGRAM_PACKAGES := cmake ninja-build g++ pkg-config libncurses-dev libsdl2-dev zlib1g-dev \
                    console-setup-linux console-data
TEST_PACKAGES := clang libclang-rt-14-dev libgtest-dev libgmock-dev libvterm-dev libbenchmark-dev \
                 sox man-db groff-base mandoc libx11-dev libxtst-dev libxdamage-dev xvfb xdotool \
                 x11-apps xterm evilwm
# What `make deb` needs: Debian's packaging tools and the checkers of what they make.
DEB_PACKAGES := debhelper dpkg-dev fakeroot lintian appstream desktop-file-utils
DEB_DIR ?= build-deb
VERSION := $(shell sed -n 's/^project.lurutin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# The page: emscripten, the fonts it embeds unpacked; its tests: a browser, node and its npm.
WEB_PACKAGES := emscripten cmake ninja-build console-setup-linux console-data
WEB_TEST_PACKAGES := chromium firefox-esr nodejs
WEB_BUILD_DIR := build-web
# Debian's emscripten finds its JavaScript parser there, also under a node from elsewhere.
WEB_ENV := NODE_PATH=/usr/share/nodejs
CONFIGURE := cmake -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
# The project's own builds are the presets of CMakePresets.json: every test and benchmark, and
# warnings are errors; the sanitizer and fuzz builds each in a tree of their own.
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
                 UBSAN_OPTIONS=print_stacktrace=1 TSAN_OPTIONS=halt_on_error=1
FUZZ_TARGETS := $(basename $(notdir $(wildcard fuzz/*_fuzz.cpp)))
FUZZ_TEST_RUNS ?= 20000
FUZZ_RUNS ?= 10000000
FUZZ_MAX_LEN ?= 512

.PHONY: deps test-deps deb-deps build build-tests run screenshots icons deb web test-web \
        web-test-deps install-npm bench-web test test-plain test-sanitized test-thread \
        test-fuzz build-fuzz fuzz bench install uninstall clean

# $(call install-packages,LIST): installs those packages of LIST that are missing.
install-packages = @missing=""; \
	for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  sudo=""; [ "$$(id -u)" -eq 0 ] || sudo=sudo; \
	  echo "Installing:$$missing"; \
	  $$sudo apt-get update && \
	  $$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi

deps:
	$(call install-packages,$(PROGRAM_PACKAGES))

test-deps: deps
	$(call install-packages,$(TEST_PACKAGES) $(DEB_PACKAGES))

# The program alone: no test, fuzz or benchmark target, none of their packages.
build: deps
	@$(CONFIGURE) -S . -B $(BUILD_DIR) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target lurutin

# Started in songs/, which git ignores, so that saved and rescued songs stay out of the sources.
run: build
	@mkdir -p songs
	@cd songs && $(abspath $(BUILD_DIR))/lurutin

build-tests: test-deps
	@cmake --preset default -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# Removes what install puts in place: the same files, found by installing into a scratch folder.
uninstall:
	@[ -x $(BUILD_DIR)/lurutin ] || $(MAKE) build
	@scratch=$$(mktemp -d); \
	DESTDIR="$$scratch" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" >/dev/null && \
	(cd "$$scratch" && find . ! -type d) | while read -r file; do \
	  file="$(DESTDIR)$${file#.}"; [ -e "$$file" ] || [ -L "$$file" ] || continue; \
	  echo "-- Removing: $$file"; rm -f "$$file"; \
	done; rm -rf "$$scratch"

# The page: one self-contained build-web/lurutin.html, opened from disk or any web server.
web:
	$(call install-packages,$(WEB_PACKAGES))
	@mkdir -p $(WEB_BUILD_DIR)/fonts
	@for font in Uni2-VGA8 cp865-8x8; do \
	  gzip -dc /usr/share/consolefonts/$$font.psf.gz >$(WEB_BUILD_DIR)/fonts/$$font.psf.new && \
	  mv $(WEB_BUILD_DIR)/fonts/$$font.psf.new $(WEB_BUILD_DIR)/fonts/$$font.psf || exit 1; \
	done
	@$(WEB_ENV) emcmake cmake -G Ninja -S src/web -B $(WEB_BUILD_DIR) >/dev/null
	@$(WEB_ENV) cmake --build $(WEB_BUILD_DIR) -j $(JOBS)

# npm comes with some nodes and is a package of its own with Debian's.
web-test-deps:
	$(call install-packages,$(WEB_TEST_PACKAGES))
	@command -v npm >/dev/null || { $(MAKE) --no-print-directory install-npm; }
	@cd tests/web && npm ci --prefer-offline --no-audit --no-fund >/dev/null

install-npm:
	$(call install-packages,npm)

# The core layers' unit tests under node, then the page in headless Chromium and Firefox, against the
# terminal program's own exports and the window's own pictures.
test-web: web web-test-deps test-deps
	@cmake --preset default -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target lurutin lurutin_picture
	@ctest --test-dir $(WEB_BUILD_DIR) --output-on-failure -j$(JOBS)
	@$(WEB_ENV) node --test tests/web/
	@$(WEB_ENV) LURUTIN_BROWSER=firefox node --test tests/web/

# The README's pictures of the window, drawn by the window's own code.
screenshots: build-tests
	@./$(BUILD_DIR)/lurutin_screenshots doc

# The icon files in data/icons, drawn from the VGA font by the window's own code.
icons: build-tests
	@./$(BUILD_DIR)/lurutin_icons data/icons

deb-deps: deps
	$(call install-packages,$(DEB_PACKAGES))

# A Debian package built by Debian's own tools from a copy of the tree, so that nothing lands
# beside the checkout: $(DEB_DIR)/lurutin_VERSION_ARCH.deb, checked by lintian.
deb: deb-deps
	@head -n 1 debian/changelog | grep -qF "lurutin ($(VERSION))" || \
	  { echo "debian/changelog is not at version $(VERSION)"; exit 1; }
	@rm -rf "$(DEB_DIR)" && mkdir -p "$(DEB_DIR)/lurutin-$(VERSION)"
	@tar --exclude-vcs --exclude='./build*' --exclude=./songs --exclude='./$(DEB_DIR)' -cf - . | \
	  tar -C "$(DEB_DIR)/lurutin-$(VERSION)" -xf -
	@cd "$(DEB_DIR)/lurutin-$(VERSION)" && \
	  DEB_BUILD_OPTIONS="parallel=$(JOBS)" dpkg-buildpackage -b -us -uc >../build.log 2>&1 || \
	  { tail -40 ../build.log; exit 1; }
	@lintian --fail-on error,warning "$(DEB_DIR)"/lurutin_$(VERSION)_*.deb
	@ls "$(DEB_DIR)"/lurutin_$(VERSION)_*.deb

# Every test; then all of them again under AddressSanitizer and UndefinedBehaviorSanitizer, the
# threaded ones under ThreadSanitizer, and a short run of every fuzz target over its corpus.
test: test-plain test-sanitized test-thread test-fuzz test-web

test-plain: build-tests
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS)

test-sanitized: test-deps
	@cmake --preset asan >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@$(SANITIZER_ENV) ctest --test-dir build-asan --output-on-failure -j$(JOBS)

# The tests that run threads are those labelled so in CMakeLists.txt.
test-thread: test-deps
	@cmake --preset tsan >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target thread_tests
	@$(SANITIZER_ENV) ctest --test-dir build-tsan --output-on-failure -j$(JOBS) -L threads

build-fuzz: test-deps
	@cmake --preset fuzz >/dev/null
	@cmake --build build-fuzz -j $(JOBS)

# A fixed number of runs from a fixed seed over the committed corpus: quick and repeatable.
test-fuzz: build-fuzz
	@for t in $(FUZZ_TARGETS); do \
	  scratch=$$(mktemp -d); \
	  ./build-fuzz/$$t -runs=$(FUZZ_TEST_RUNS) -seed=1 -max_len=4096 $$scratch fuzz/corpus/$${t%_fuzz} \
	    >$$scratch.log 2>&1 || { tail -60 $$scratch.log; rm -rf $$scratch $$scratch.log; exit 1; }; \
	  echo "$$t: $$(grep -o 'Done [0-9]* runs' $$scratch.log), no finding"; \
	  rm -rf $$scratch $$scratch.log; \
	done

# Long fuzzing: FUZZ_RUNS executions of each target; new inputs are kept in build-fuzz/corpus.
fuzz: build-fuzz
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p build-fuzz/corpus/$$t; \
	  ./build-fuzz/$$t -runs=$(FUZZ_RUNS) -max_len=$(FUZZ_MAX_LEN) -print_final_stats=1 \
	    build-fuzz/corpus/$$t fuzz/corpus/$${t%_fuzz} 2>build-fuzz/$$t.log || \
	    { tail -60 build-fuzz/$$t.log; exit 1; }; \
	  echo "$$t: $$(grep -o 'number_of_executed_units: [0-9]*' build-fuzz/$$t.log) executions, no finding"; \
	done

bench: build-tests bench-web
	@./$(BUILD_DIR)/lurutin_bench

# The page's figures in headless Chromium and Firefox.
bench-web: web web-test-deps build
	@$(WEB_ENV) node tests/web/bench.js

clean:
	rm -rf $(BUILD_DIR) build-release build-asan build-tsan build-fuzz $(DEB_DIR) $(WEB_BUILD_DIR)

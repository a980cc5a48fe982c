# Two commands matter: `make run` and `make test`. Both install what is missing first: `make run`
# only what the program needs, `make test` also what the tests need.
BUILD_DIR ?= build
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
DEB_PACKAGES := debhelper dpkg-dev fakeroot lintian appstream desktop-file-utils shared-mime-info \
                xdg-utils libglib2.0-bin
DEB_DIR ?= build-deb
DIST_DIR ?= build-dist
VERSION := $(shell sed -n 's/^project.lurutin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# The page: emscripten, the console fonts of its glyphs; its tests: a browser, node and its npm.
WEB_PACKAGES := emscripten cmake ninja-build console-setup-linux console-data
WEB_TEST_PACKAGES := chromium firefox-esr nodejs
# The page's figures record what the browsers play from a sound daemon of their own.
WEB_BENCH_PACKAGES := pulseaudio pulseaudio-utils
WEB_BUILD_DIR := build-web
# Debian's emscripten finds its JavaScript parser there, also under a node from elsewhere.
WEB_ENV := NODE_PATH=/usr/share/nodejs
# Every build and test run is a preset of CMakePresets.json, which holds their settings and
# environments: the program alone and every test share build/ (BUILD_DIR=... elsewhere); the
# sanitizer and fuzz builds each have a tree of their own.
FUZZ_TARGETS := $(basename $(notdir $(wildcard fuzz/*_fuzz.cpp)))
FUZZ_TEST_RUNS ?= 20000
FUZZ_RUNS ?= 10000000
FUZZ_MAX_LEN ?= 512

.PHONY: deps test-deps deb-deps build build-tests run screenshots icons deb web test-web \
        test-web-units test-web-chromium test-web-firefox web-deps web-test-deps web-bench-deps \
        install-npm bench-web test test-plain build-sanitized test-sanitized build-thread \
        test-thread test-fuzz build-fuzz fuzz bench install install-built uninstall clean dist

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
	@cmake --preset program -B $(BUILD_DIR) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target lurutin

# Started in songs/, which git ignores, so that saved and rescued songs stay out of the sources.
run: build
	@mkdir -p songs
	@cd songs && $(abspath $(BUILD_DIR))/lurutin

build-tests: test-deps
	@cmake --preset default -B $(BUILD_DIR) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

install: build
	@$(MAKE) --no-print-directory install-built

# The build there is, installed; the folders that did not exist before are noted in the build
# folder beside CMake's list of the files, for uninstall to remove once they are empty.
install-built:
	@scratch=$$(mktemp -d); \
	DESTDIR="$$scratch" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" >/dev/null && \
	(cd "$$scratch" && find . -mindepth 1 -type d) | while read -r folder; do \
	  folder="$(DESTDIR)$${folder#.}"; [ -d "$$folder" ] || echo "$$folder"; \
	done >>$(BUILD_DIR)/install_folders.txt; rm -rf "$$scratch"
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# Removes what install puts in place: the same files, found by installing into a scratch folder,
# then the folders install made, where nothing else has come into them.
uninstall:
	@[ -x $(BUILD_DIR)/lurutin ] || $(MAKE) build
	@scratch=$$(mktemp -d); \
	DESTDIR="$$scratch" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" >/dev/null && \
	(cd "$$scratch" && find . ! -type d) | while read -r file; do \
	  file="$(DESTDIR)$${file#.}"; [ -e "$$file" ] || [ -L "$$file" ] || continue; \
	  echo "-- Removing: $$file"; rm -f "$$file"; \
	done; rm -rf "$$scratch"
	@[ ! -f $(BUILD_DIR)/install_folders.txt ] || \
	{ LC_ALL=C sort -ru $(BUILD_DIR)/install_folders.txt | while read -r folder; do \
	    rmdir "$$folder" 2>/dev/null && echo "-- Removing folder: $$folder"; \
	  done; rm -f $(BUILD_DIR)/install_folders.txt; }

# The page: one self-contained build-web/lurutin.html, opened from disk or any web server.
web-deps:
	$(call install-packages,$(WEB_PACKAGES))

web: web-deps
	@mkdir -p $(WEB_BUILD_DIR)/fonts
	@for font in Uni2-VGA8 cp865-8x8; do \
	  gzip -dc /usr/share/consolefonts/$$font.psf.gz >$(WEB_BUILD_DIR)/fonts/$$font.psf.new && \
	  mv $(WEB_BUILD_DIR)/fonts/$$font.psf.new $(WEB_BUILD_DIR)/fonts/$$font.psf || exit 1; \
	done
	@$(WEB_ENV) emcmake cmake -G Ninja -S src/web -B $(WEB_BUILD_DIR) >/dev/null
	@$(WEB_ENV) $(BUILD_PRIORITY) cmake --build $(WEB_BUILD_DIR) -j $(JOBS)

# npm comes with some nodes and is a package of its own with Debian's.
web-test-deps:
	$(call install-packages,$(WEB_TEST_PACKAGES))
	@command -v npm >/dev/null || { $(MAKE) --no-print-directory install-npm; }
	@cd tests/web && npm ci --prefer-offline --no-audit --no-fund >/dev/null

install-npm:
	$(call install-packages,npm)

# The core layers' unit tests under node, then the page in headless Chromium and Firefox, against the
# terminal program's own exports and the window's own pictures. The two browsers' runs go side by
# side (each mostly waits on the page's own timing), each one's report printed whole when it ends.
test-web: web web-test-deps test-deps
	@cmake --preset default -B $(BUILD_DIR) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target lurutin lurutin_picture
	@$(MAKE) --no-print-directory -j2 --output-sync=target test-web-chromium test-web-firefox

test-web-units:
	@ctest --test-dir $(WEB_BUILD_DIR) --output-on-failure -j$(JOBS)

# Test files run at once for each browser: one for each core but one, as node chooses, and at
# least two: the page's tests mostly wait on its timing, and one file at a time left two cores idle.
WEB_TEST_FILES := $(shell echo $$(( $(JOBS) > 3 ? $(JOBS) - 1 : 2 )))

test-web-chromium: test-web-units
	@$(WEB_ENV) node --test --test-concurrency=$(WEB_TEST_FILES) tests/web/

test-web-firefox: test-web-units
	@$(WEB_ENV) LURUTIN_BROWSER=firefox node --test --test-concurrency=$(WEB_TEST_FILES) tests/web/

# The README's pictures of the window, drawn by the window's own code.
screenshots: build-tests
	@./$(BUILD_DIR)/lurutin_screenshots doc

# The icon files in data/icons, drawn from the VGA font by the window's own code.
icons: build-tests
	@./$(BUILD_DIR)/lurutin_icons data/icons

deb-deps: deps
	$(call install-packages,$(DEB_PACKAGES))

# The release tarball $(DIST_DIR)/lurutin-VERSION.tar.gz: the tree without what git ignores, the
# Debian packaging or the page's test modules, the same bytes from any checkout on any day (the
# time of every file that of the release in debian/changelog).
dist:
	@mkdir -p "$(DIST_DIR)"
	@stamp=$$(date -d "$$(sed -n 's/^ -- .*>  //p' debian/changelog | head -n 1)" +%s) && \
	LC_ALL=C tar --exclude-vcs --exclude='./build*' --exclude=./.cache --exclude=./songs \
	  --exclude=./debian --exclude=./tests/web/node_modules --exclude=compile_commands.json \
	  --exclude=sdlaudio.raw --exclude='./$(DIST_DIR)' --exclude='./$(DEB_DIR)' \
	  --sort=name --format=gnu --mtime=@$$stamp --owner=0 --group=0 --numeric-owner \
	  --mode=u+rwX,go=rX --transform='s,^\.,lurutin-$(VERSION),' -cf - . | \
	  gzip -9n >"$(DIST_DIR)/lurutin-$(VERSION).tar.gz.new" && \
	  mv "$(DIST_DIR)/lurutin-$(VERSION).tar.gz.new" "$(DIST_DIR)/lurutin-$(VERSION).tar.gz"
	@echo "$(DIST_DIR)/lurutin-$(VERSION).tar.gz"

# A Debian package built by Debian's own tools from the release tarball and debian/, so that
# nothing lands beside the checkout: the source package and $(DEB_DIR)/lurutin_VERSION-REVISION_ARCH.deb,
# checked by lintian. The tests run in the build unless DEB_BUILD_OPTIONS holds nocheck.
deb: deb-deps
	@head -n 1 debian/changelog | grep -qF "lurutin ($(VERSION)-" || \
	  { echo "debian/changelog is not at version $(VERSION)"; exit 1; }
	@rm -rf "$(DEB_DIR)" && mkdir -p "$(DEB_DIR)"
	@$(MAKE) --no-print-directory dist DIST_DIR="$(abspath $(DEB_DIR))" >/dev/null
	@mv "$(DEB_DIR)/lurutin-$(VERSION).tar.gz" "$(DEB_DIR)/lurutin_$(VERSION).orig.tar.gz"
	@tar -C "$(DEB_DIR)" -xzf "$(DEB_DIR)/lurutin_$(VERSION).orig.tar.gz"
	@tar --exclude-vcs -cf - debian | tar -C "$(DEB_DIR)/lurutin-$(VERSION)" -xf -
	@cd "$(DEB_DIR)/lurutin-$(VERSION)" && \
	  DEB_BUILD_OPTIONS="parallel=$(JOBS) $(DEB_BUILD_OPTIONS)" dpkg-buildpackage -us -uc \
	  >../build.log 2>&1 || { tail -40 ../build.log; exit 1; }
	@lintian --fail-on error,warning "$(DEB_DIR)"/lurutin_$(VERSION)-*.changes
	@ls "$(DEB_DIR)"/lurutin_$(VERSION)-*.deb

# Every test; then all of them again under AddressSanitizer and UndefinedBehaviorSanitizer, the
# threaded ones under ThreadSanitizer, a short run of every fuzz target over its corpus, and the
# page. After the first tree, each tree is built beside the test run before it, at idle priority
# (a build gets only the CPU time the tests leave: they mostly wait on the program's own timing),
# and each run waits for its own tree; the runs themselves go one after another, as do the builds.
test: test-deps web-deps web-test-deps
	@$(MAKE) --no-print-directory build-tests
	@$(MAKE) --no-print-directory -j3 --output-sync=target TESTS_WITH_BUILDS_BESIDE=1 test-fuzz

ifdef TESTS_WITH_BUILDS_BESIDE
BUILD_PRIORITY := $(shell chrt --idle 0 true 2>/dev/null && echo chrt --idle 0 || echo nice -n 19)
test-web-units: web | test-plain
test-sanitized: | test-web-chromium test-web-firefox
test-thread: | test-sanitized
test-fuzz: | test-thread
build-sanitized: | web
build-thread: | build-sanitized
build-fuzz: | build-thread
endif

test-plain: build-tests
	@ctest --preset default --test-dir $(BUILD_DIR) -j$(JOBS)

build-sanitized: test-deps
	@cmake --preset asan >/dev/null
	@$(BUILD_PRIORITY) cmake --build --preset asan -j $(JOBS)

# The package is built and installed once, by test-plain: its test leaves the sanitizers out.
test-sanitized: build-sanitized
	@ctest --preset asan -j$(JOBS)

build-thread: test-deps
	@cmake --preset tsan >/dev/null
	@$(BUILD_PRIORITY) cmake --build --preset tsan -j $(JOBS)

# The tests that run threads are those labelled so in CMakeLists.txt.
test-thread: build-thread
	@ctest --preset tsan -j$(JOBS)

build-fuzz: test-deps
	@cmake --preset fuzz >/dev/null
	@$(BUILD_PRIORITY) cmake --build --preset fuzz -j $(JOBS)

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

web-bench-deps:
	$(call install-packages,$(WEB_BENCH_PACKAGES))

# The page's figures in headless Chromium and Firefox.
bench-web: web web-test-deps web-bench-deps build
	@$(WEB_ENV) node tests/web/bench.js

clean:
	rm -rf $(BUILD_DIR) build-release build-asan build-tsan build-fuzz $(DEB_DIR) $(DIST_DIR) \
	  $(WEB_BUILD_DIR)

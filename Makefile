# The two everyday commands are `make run` and `make test`; both install what
# is missing, configure and build first.
BUILD      ?= build
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps configure build run test test-slow bench test-asan test-tsan clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	exec $(BUILD)/gui/platform/Velmora

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/*/bench-*; do [ -x "$$b" ] && "$$b"; done

test-asan:
	$(MAKE) test BUILD=build-asan CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=address"

# Qt's libraries are not built with the sanitizer: see the suppressions file.
test-tsan:
	TSAN_OPTIONS="suppressions=$(CURDIR)/tests/support/tsan-qt.supp $(TSAN_OPTIONS)" \
	$(MAKE) test BUILD=build-tsan CMAKE_ARGS="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=thread"

clean:
	rm -rf build build-asan build-tsan

# The two commands every newcomer runs: `make run` and `make test`.
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: deps run build test bench soak format clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B build/dev -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTB_BUILD_TESTS=OFF
	cmake --build build/dev -j $(JOBS)

run: build
	./build/dev/app/talebound/talebound $(ARGS)

# Formatting first (it fails in a second), then the sanitizer build, every test and clang-tidy.
test: deps
	bash scripts/check-format.sh
	cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTB_SANITIZE=ON
	cmake --build build/asan -j $(JOBS)
	bash scripts/run-tests.sh build/asan
	bash scripts/run-clang-tidy.sh build/asan

bench: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTB_BUILD_TESTS=OFF -DTB_BUILD_BENCH=ON
	cmake --build build/release -j $(JOBS)
	bash scripts/run-benches.sh build/release

# The long runs, outside `make test` (under an hour): the server's load, SIGKILL, PostgreSQL-restart
# and abuse cases, SIGKILLs of a game writing to the cloud, 1,000 runs of the real game SIGKILLed at
# random moments of play, and every fuzz target; one report, also written to build/soak-report.txt.
soak: deps
	bash scripts/soak/run-soak.sh

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build

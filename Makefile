# make play: set up, build and open the game.   make test: set up, build and run every test.
JOBS ?= $(shell nproc)

.PHONY: play test test-asan build deps bench format format-check web web-test browser-fixtures balance fuzz kill-test soak docs board

deps:
	@tools/deps.sh test

build: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

play:
	@tools/deps.sh play
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target seaward
	./build/release/seaward

test: build
	ctest --preset release

test-asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

# The bot plays both policies and tools/balance/report.py draws build/balance/index.html.
balance: build
	@tools/deps.sh balance
	@tools/balance/run.sh

# The pictures of docs/ drawn again by the build, docs/tuning.md's values from the scene data
# (the DocsPictures and DocsTables tests fail when the committed ones differ).
docs: build
	@tools/docs/pictures.sh
	@python3 tools/docs/tables.py

# The daily board on this machine (docs/board.md): SQLite in build/board.sqlite.
BOARD_LISTEN ?= 127.0.0.1:8787
board: build
	./build/release/seaward board --listen $(BOARD_LISTEN) --store sqlite:build/board.sqlite

bench: build
	./build/release/seaward_bench

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# Fails, naming the files, when a source does not match .clang-format (CI runs it).
format-check:
	@tools/deps.sh format
	@clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h')

# The browser build (docs/web.md): build/web/, then played in headless Chromium.
web:
	@tools/web/build.sh

# The desktop build too: the browser's engine under node plays the desktop's replays to its traces.
web-test: web build
	@tools/web/payload.sh
	@tools/web/build.sh store-test
	@tools/web/build.sh headless-node
	@node tools/web/cross_test.mjs
	@tools/web/test.sh
	@tools/web/test.sh --run dive_replay.mjs
	@node tools/web/share_test.mjs
	@node tools/web/board_test.mjs  # a daily dive from the page on the real board (the desktop's)
	@tools/web/test.sh --run board_menus.mjs

# The browser's recordings the desktop tests replay (tests/fixtures/replays), recorded again by
# touch in headless Chromium: after a change to the game's logic or scenes (docs/replays.md).
browser-fixtures: web build
	@tools/web/test.sh --run replay_test.mjs --fixture

# Reliability (docs/reliability.md): each fuzz target for FUZZ_SECONDS, KILL_ROUNDS kills while
# the game saves, and SOAK_RUNS bot dives under ASan with the peak memory.
FUZZ_SECONDS ?= 60
# FUZZ_RUNS=N: N inputs a target from a fixed seed instead (CI), the same on every machine.
FUZZ_RUNS ?=
KILL_ROUNDS ?= 300
SOAK_RUNS ?= 200
fuzz:
	@FUZZ_RUNS=$(FUZZ_RUNS) tools/fuzz.sh $(FUZZ_SECONDS)

kill-test: build
	@tools/kill_test.sh $(KILL_ROUNDS)

soak: deps
	@tools/soak.sh $(SOAK_RUNS)

# Compiles and links the browser build; driven by tools/web/build.sh, which passes SDL_PREFIX
# and OUT. Incremental: every object keeps a dependency file.
ROOT := $(abspath $(dir $(lastword $(MAKEFILE_LIST)))/../..)
OUT ?= $(ROOT)/build/web
OBJ := $(OUT)/obj
CXX := em++

# The web build has its own settings store (no SQLite in the browser), HTTP (the browser's fetch)
# and entry point; the Android host (backends/jni) is not for it.
PLATFORM := $(filter-out %/settings_store.cpp %/http_desktop.cpp $(ROOT)/src/platform/backends/jni/%,\
  $(shell find $(ROOT)/src/platform -name '*.cpp' | sort))
GAME := $(shell find $(ROOT)/src/game -name '*.cpp' | sort)
APP := $(ROOT)/src/app/setup.cpp $(ROOT)/src/app/options.cpp $(ROOT)/src/app/replay.cpp \
  $(ROOT)/src/app/dive_replay.cpp $(ROOT)/src/app/play_frame.cpp $(ROOT)/src/app/web_main.cpp
SOURCES := $(PLATFORM) $(GAME) $(APP)
OBJECTS := $(patsubst $(ROOT)/%.cpp,$(OBJ)/%.o,$(SOURCES))

# The scenes to pack; another folder only to try the page with scenes of ones own.
SCENES ?= $(ROOT)/scenes

# nlohmann-json and stb are header-only: their own folders only, never all of /usr/include
# (its native headers would shadow emscripten's). $(OUT)/include/nlohmann links to the
# Debian folder so that <nlohmann/json.hpp> resolves.
# -ffp-contract=off: the same arithmetic as the desktop build, so replays play the same there.
# -Oz: the smallest wasm (593 kB gzipped against 675 kB at -O2), what keeps the download under
# 1.5 MB; it costs the main thread about half a millisecond a frame under a 4x slower processor
# (1.3 ms against 0.6-1.0 at -O2, frames.mjs at ratio 2), far inside a 60 Hz frame. OPT=-O2
# builds the faster one, to compare.
OPT ?= -Oz
CXXFLAGS := -std=c++20 $(OPT) -ffp-contract=off -Wall -Wextra -Wno-deprecated-experimental-coroutine \
  -fwasm-exceptions -I$(ROOT)/src -I$(ROOT)/src/game -I$(OUT)/include -I$(OBJ)/generated -I/usr/include/stb \
  -I$(SDL_PREFIX)/include/SDL2 -MMD -MP $(if $(filter 1,$(SEAWARD_WERROR)),-Werror)

# SDL's emscripten code calls these two runtime helpers from inline JavaScript, which the linker
# cannot see.
LDFLAGS := $(OPT) -fwasm-exceptions -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web \
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE='["$$autoResumeAudioContext","$$dynCall"]' \
  -sEXPORTED_RUNTIME_METHODS='["FS","ccall"]' -lidbfs.js -lGL \
  --preload-file $(ROOT)/assets@/assets --preload-file $(SCENES)@/scenes \
  --exclude-file '*.md' --exclude-file '*.txt'

# The font licences travel beside the page rather than inside the packed data.
LICENCES := $(patsubst $(ROOT)/assets/Fonts/%,$(OUT)/licences/%,$(wildcard $(ROOT)/assets/Fonts/LICENSE-*))

all: $(OUT)/seaward.js $(OUT)/index.html $(LICENCES) $(OUT)/manifest.webmanifest $(OUT)/sw.js \
  $(OUT)/icons/icon-192.png $(OUT)/icons/icon-512.png

$(OUT)/licences/%: $(ROOT)/assets/Fonts/%
	@mkdir -p $(dir $@)
	cp $< $@

$(OUT)/include/nlohmann:
	@mkdir -p $(OUT)/include
	ln -sfn /usr/include/nlohmann $@

# The logic's digest (tools/logic_digest.cmake), made afresh every build as the desktop's is;
# the header is rewritten only when it changes. Its own recipe (not a phony target's) makes make
# look at the header again after it ran, so that a changed digest builds replay.o again.
DIGEST := $(OBJ)/generated/logic_digest.h
.PHONY: logic-digest
logic-digest: $(DIGEST)
$(DIGEST): FORCE
	@mkdir -p $(OBJ)/generated
	@cmake -DROOT=$(ROOT) -DOUT=$(DIGEST) -P $(ROOT)/tools/logic_digest.cmake
FORCE:
.PHONY: FORCE
$(OBJ)/src/app/replay.o: $(DIGEST)

# BOARD=URL: the daily board the page talks to when its address names none (?board=URL does).
# A stamp holds the setting, so that a change of it builds the entry point again.
BOARD ?=
BOARD_SETTING := $(OBJ)/board-setting
$(shell mkdir -p $(OBJ); echo "$(BOARD)" | cmp -s - $(BOARD_SETTING) || echo "$(BOARD)" > $(BOARD_SETTING))
$(OBJ)/src/app/web_main.o: $(BOARD_SETTING)
$(OBJ)/src/app/web_main.o: CXXFLAGS += $(if $(BOARD),-DSEAWARD_BOARD='"$(BOARD)"')

# Every object is made again when the optimisation changes (the stamp holds the last one).
OPT_STAMP := $(OBJ)/opt-flags
$(shell mkdir -p $(OBJ); echo "$(OPT)" | cmp -s - $(OPT_STAMP) || echo "$(OPT)" > $(OPT_STAMP))

$(OBJ)/%.o: $(ROOT)/%.cpp $(OPT_STAMP) | $(OUT)/include/nlohmann
	@mkdir -p $(dir $@)
	@echo "em++ $*.cpp"
	@$(CXX) $(CXXFLAGS) -c $< -o $@

# The packed data changes whenever an asset or scene does.
DATA := $(shell find $(ROOT)/assets $(SCENES) -type f -not -name '*.md' -not -name '*.txt')

# ... and when a file comes or goes, or another scenes folder is packed: the stamp holds the list.
PACKED := $(OUT)/obj/packed-files
$(shell mkdir -p $(OUT)/obj; echo "$(SCENES) $(DATA)" | cmp -s - $(PACKED) || echo "$(SCENES) $(DATA)" > $(PACKED))

$(OUT)/seaward.js: $(OBJECTS) $(SDL_PREFIX)/lib/libSDL2.a $(DATA) $(PACKED)
	@echo "linking $@"
	@$(CXX) $(OBJECTS) $(SDL_PREFIX)/lib/libSDL2.a $(LDFLAGS) -o $@

$(OUT)/index.html: $(ROOT)/tools/web/index.html
	cp $< $@

$(OUT)/manifest.webmanifest: $(ROOT)/tools/web/manifest.webmanifest
	cp $< $@

$(OUT)/icons/%.png: $(ROOT)/tools/web/icons/%.png
	@mkdir -p $(dir $@)
	cp $< $@

# The service worker names its cache after the build it keeps.
$(OUT)/sw.js: $(ROOT)/tools/web/sw.js $(OUT)/seaward.js $(OUT)/index.html \
    $(OUT)/manifest.webmanifest $(OUT)/icons/icon-192.png $(OUT)/icons/icon-512.png
	@version=$$(cat $(OUT)/seaward.js $(OUT)/seaward.wasm $(OUT)/seaward.data $(OUT)/index.html \
	  $(OUT)/manifest.webmanifest $(OUT)/icons/*.png | sha256sum | cut -c1-16); \
	  sed "s/@VERSION@/$$version/" $< > $@

-include $(OBJECTS:.o=.d)

.PHONY: all

# The browser's settings store on its own, with GoogleTest built from Debian's sources, run
# under node: `make -f tools/web/web.mk store-test`.
GTEST_SRC := /usr/src/googletest/googletest
STORE_TEST := $(OUT)/store_test.js
$(OBJ)/gtest/gtest-all.o:
	@mkdir -p $(dir $@)
	@echo "em++ gtest"
	@$(CXX) -std=c++20 -O1 -I$(GTEST_SRC)/include -I$(GTEST_SRC) -c $(GTEST_SRC)/src/gtest-all.cc -o $@
$(OBJ)/gtest/gtest_main.o:
	@mkdir -p $(dir $@)
	@$(CXX) -std=c++20 -O1 -I$(GTEST_SRC)/include -c $(GTEST_SRC)/src/gtest_main.cc -o $@
$(OBJ)/tools/web/store_test.o: CXXFLAGS += -I$(GTEST_SRC)/include
# With it, the trigonometry's hard cases: the same bits here as on the desktop.
$(OBJ)/tests/fmath_cases_test.o: CXXFLAGS += -I$(GTEST_SRC)/include
$(STORE_TEST): $(OBJ)/tools/web/store_test.o $(OBJ)/src/platform/save/settings_store_web.o \
    $(OBJ)/src/platform/save/settings_store_common.o \
    $(OBJ)/tests/fmath_cases_test.o $(OBJ)/src/platform/base/fmath.o \
    $(OBJ)/gtest/gtest-all.o $(OBJ)/gtest/gtest_main.o
	@echo "linking $@"
	@$(CXX) $^ -O1 -fwasm-exceptions -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=node -lidbfs.js -o $@
store-test: $(STORE_TEST)
	node --no-experimental-fetch $(STORE_TEST)
.PHONY: store-test

# The headless game under node (tools/web/headless_node.cpp): the browser build's own objects
# with the headless runner of the desktop's, reading the machine's files (NODERAWFS), for
# tools/web/cross_test.mjs to play desktop replays with: `make -f tools/web/web.mk headless-node`.
HEADLESS_NODE := $(OUT)/node/seaward_headless.js
# Every source of src/app the site leaves out but the window's, the bot's and the other entry points.
HEADLESS_APP := $(filter-out $(APP) $(addprefix $(ROOT)/src/app/,main.cpp desktop.cpp bot.cpp \
  android_main.cpp apk_assets.cpp),$(sort $(wildcard $(ROOT)/src/app/*.cpp)))
HEADLESS_ONLY := $(patsubst $(ROOT)/%.cpp,$(OBJ)/%.o,$(HEADLESS_APP) $(ROOT)/tools/web/headless_node.cpp)
HEADLESS_OBJECTS := $(filter-out $(OBJ)/src/app/web_main.o,$(OBJECTS)) $(HEADLESS_ONLY)
-include $(HEADLESS_ONLY:.o=.d)
$(HEADLESS_NODE): $(HEADLESS_OBJECTS) $(SDL_PREFIX)/lib/libSDL2.a
	@mkdir -p $(dir $@)
	@echo "linking $@"
	@$(CXX) $(HEADLESS_OBJECTS) $(SDL_PREFIX)/lib/libSDL2.a $(OPT) -fwasm-exceptions \
	  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 \
	  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE='["$$autoResumeAudioContext","$$dynCall"]' -lGL -o $@
headless-node: $(HEADLESS_NODE)
.PHONY: headless-node

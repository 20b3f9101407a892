# make run   builds the standalone program (and the manual beside it) and starts it.
# make test  builds everything and runs every test.

BUILD_DIR  := build
BUILD_TYPE := RelWithDebInfo
JOBS       := $(shell nproc)
STANDALONE := $(BUILD_DIR)/PelkoV_artefacts/$(BUILD_TYPE)/Standalone/Pelko V

# ccache keys on paths relative to the repository, so clones in other folders
# (CI's, for one) reuse each other's objects. juce_core stamps __DATE__/__TIME__,
# which would otherwise make it a miss on every build.
export CCACHE_BASEDIR    := $(CURDIR)
export CCACHE_NOHASHDIR  := 1
export CCACHE_SLOPPINESS := time_macros

# An empty launcher when ccache is missing also clears one cached earlier.
define configure
scripts/install-deps.sh
cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
  -DCMAKE_C_COMPILER_LAUNCHER="$$(command -v ccache)" \
  -DCMAKE_CXX_COMPILER_LAUNCHER="$$(command -v ccache)"
endef

.PHONY: run test

# Only what the program needs: no tests, sanitizer builds, fuzzers or tools.
run:
	$(configure)
	cmake --build $(BUILD_DIR) --parallel $(JOBS) --target PelkoV_Standalone pelko_manual
	"$(STANDALONE)"

test:
	$(configure)
	cmake --build $(BUILD_DIR) --parallel $(JOBS)
	cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error --parallel $(JOBS)

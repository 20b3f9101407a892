# make run   builds the standalone program (and the manual beside it) and starts it.
# make test  builds everything and runs every test.

BUILD_DIR  := build
BUILD_TYPE := RelWithDebInfo
JOBS       := $(shell nproc)
STANDALONE := $(BUILD_DIR)/PelkoV_artefacts/$(BUILD_TYPE)/Standalone/Pelko V

# ccache keys on paths relative to the repository, so clones in other folders
# (CI's, for one) reuse each other's objects. juce_core stamps __DATE__/__TIME__,
# which would otherwise make it a miss on every build. The precompiled headers
# are newer than the sources that use them and carry their own macros.
export CCACHE_BASEDIR    := $(CURDIR)
export CCACHE_NOHASHDIR  := 1
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
# On a miss ccache would first run the preprocessor to key the object, which
# expands every JUCE header the precompiled header spares the compiler: on a
# cold cache that doubled the build. Depend mode keys on the compiler's own
# dependency file instead and never preprocesses.
export CCACHE_DEPEND     := 1

# An empty launcher when ccache is missing also clears one cached earlier.
# A new build folder uses Ninja, which compiles a target's sources while the
# libraries it links are still being built (make waits for them); a folder
# made earlier keeps its generator.
define configure
scripts/install-deps.sh
cmake -S . -B $(BUILD_DIR) $$([ -f $(BUILD_DIR)/CMakeCache.txt ] || echo -G Ninja) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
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

# Two entry points for a fresh Debian machine:
#   make demo   install packages, build, run the main job on the embedded SQLite design database
#   make test   install packages, build the test configuration, run every test
JOBS ?= $(shell nproc)
# Cases of the suite side by side: many of them wait (for router nodes, for
# windows, for a server) far more than they compute, so three to a processor,
# at most 24.
TEST_JOBS ?= $(shell j=$$(( $(JOBS) * 3 )); [ $$j -le 24 ] || j=24; echo $$j)

.PHONY: all packages build test demo clean

all: build

packages:
	@bash scripts/install-packages.sh

build: packages
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# The test build counts its compilations in a stats log of its own, so that
# the compiler cache's hits are told for this build alone.
STATSLOG = $(CURDIR)/build/test/ccache-stats.log

test: packages
	cmake --preset test
	rm -f $(STATSLOG)
	CCACHE_STATSLOG=$(STATSLOG) cmake --build --preset test -j $(JOBS)
	@bash scripts/ccache-summary.sh $(STATSLOG)
	bash scripts/postgres-test.sh start || echo "PostgreSQL could not be started: its tests will be skipped"
	PRAVIK_PG_DSN_FILE=$(CURDIR)/build/postgres/dsn ctest --preset test -j $(TEST_JOBS); rc=$$?; \
	  bash scripts/postgres-test.sh stop; exit $$rc

demo: build
	bash scripts/demo.sh

clean:
	rm -rf build

# Two entry points for a fresh Debian machine:
#   make demo   install packages, build, run the main job on the embedded SQLite design database
#   make test   install packages, build the test configuration, run every test
JOBS ?= $(shell nproc)
# Cases of the suite side by side: TEST_JOBS at once (four to a processor, at
# most 32). A case that computes takes one of CPU_SLOTS (two to a processor, at
# most 16), a case of the router's nodes, which mostly waits, one of the
# other slots (cmake/test-costs.cmake).
CPU_SLOTS ?= $(shell j=$$(( $(JOBS) * 2 )); [ $$j -le 16 ] || j=16; echo $$j)
TEST_JOBS ?= $(shell j=$$(( $(JOBS) * 4 )); [ $$j -le 32 ] || j=32; echo $$j)
WAIT_SLOTS = $(shell j=$$(( $(TEST_JOBS) - $(CPU_SLOTS) )); [ $$j -ge 1 ] || j=1; echo $$j)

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
	printf '{"version":{"major":1,"minor":0},"local":[{"cpu":[{"id":"0","slots":%d}],"wait":[{"id":"0","slots":%d}]}]}\n' \
	  $(CPU_SLOTS) $(WAIT_SLOTS) \
	  > build/test/test-slots.json
	@bash scripts/check-host-name.sh
	trap 'bash scripts/postgres-test.sh stop' EXIT; trap 'exit 130' INT TERM; \
	  bash scripts/postgres-test.sh start || echo "PostgreSQL could not be started: its tests will be skipped"; \
	  PRAVIK_PG_DSN_FILE=$(CURDIR)/build/postgres/dsn ctest --preset test -j $(TEST_JOBS) \
	  --resource-spec-file $(CURDIR)/build/test/test-slots.json \
	  || { rc=$$?; bash scripts/test-failures.sh build/test; exit $$rc; }

demo: build
	bash scripts/demo.sh

clean:
	rm -rf build

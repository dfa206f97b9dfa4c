#!/usr/bin/env bash
# Tells how many of one build's compilations the compiler cache served:
#   ccache-summary.sh <stats log>
# The log is the one that build wrote (CCACHE_STATSLOG, see the Makefile):
# a "# <source>" line per call of ccache, then that call's counters.
log=$1
if [ ! -s "$log" ]; then
  echo "compiler cache: nothing compiled through it"
  exit 0
fi
awk '
  /^# / { calls++ }
  $0 == "direct_cache_hit" || $0 == "preprocessed_cache_hit" { hits++ }
  $0 == "cache_miss" { misses++ }
  END {
    other = calls - hits - misses
    printf "compiler cache: %d of %d compilations were hits (%d compiled)", hits, hits + misses, misses
    if (other > 0) printf ", %d calls not cacheable", other
    printf "\n"
  }' "$log"

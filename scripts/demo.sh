#!/usr/bin/env bash
# The main job on the embedded default: runs after `make build`.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "The release build is in build/release."
echo "No main job has been built yet: the design-database loader comes next."

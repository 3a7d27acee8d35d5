#!/usr/bin/env bash
# Sets up the machine, builds the program (Release) into build/ and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build Release
exec build/vandrel "$@"

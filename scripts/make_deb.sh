#!/usr/bin/env bash
# scripts/make_deb.sh [BUILD_DIR]: builds the program (Release) into BUILD_DIR (default build/)
# and packs what it installs into BUILD_DIR/vandrel_<version>_<arch>.deb; prints the package's
# path. Install it with `sudo apt-get install ./BUILD_DIR/vandrel_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
scripts/setup.sh
scripts/build.sh "$dir" Release
rm -f "$dir"/vandrel_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$PWD/$dir"/vandrel_*.deb

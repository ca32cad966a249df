#!/usr/bin/env bash
# cmake --install puts corvane.lv2 in lib/lv2 and corvane.clap in lib/clap of
# the prefix, and lilv finds the installed bundle as an instrument.  Usage: install_check.sh BUILD_FOLDER
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/corvane-install-check-XXXXXX)
trap 'rm -rf "${work}"' EXIT

cmake --install "${build}" --prefix "${work}/usr" >"${work}/install.log"
for f in lib/lv2/corvane.lv2/manifest.ttl lib/lv2/corvane.lv2/corvane.ttl \
  lib/lv2/corvane.lv2/corvane.so lib/lv2/corvane.lv2/corvane_ui.so \
  lib/lv2/corvane.lv2/resources/background-1130x840.png \
  share/corvane/background-1130x840.png lib/clap/corvane.clap; do
  test -f "${work}/usr/${f}" || { echo "missing: ${f}"; exit 1; }
done
LV2_PATH="${work}/usr/lib/lv2:/usr/lib/lv2" lv2info https://velmora.example/plugins/corvane >"${work}/info.txt"
grep -q "Class: *Instrument" "${work}/info.txt" || { cat "${work}/info.txt"; exit 1; }
grep -q "corvane#ui" "${work}/info.txt" || { cat "${work}/info.txt"; exit 1; }

echo "installed: $(cd "${work}/usr" && find lib/lv2 lib/clap -type f | sort | tr '\n' ' ')"

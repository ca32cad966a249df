#!/usr/bin/env bash
# cmake --install puts corvane.lv2 in lib/lv2, corvane.clap in lib/clap and
# corvane.vst3 in lib/vst3 of the prefix; lilv finds the installed LV2 bundle
# as an instrument, and the installed VST3 module exports only its entry points.  Usage: install_check.sh BUILD_FOLDER
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/corvane-install-check-XXXXXX)
trap 'rm -rf "${work}"' EXIT

cmake --install "${build}" --prefix "${work}/usr" >"${work}/install.log"
for f in lib/lv2/corvane.lv2/manifest.ttl lib/lv2/corvane.lv2/corvane.ttl \
  lib/lv2/corvane.lv2/corvane.so lib/lv2/corvane.lv2/corvane_ui.so \
  lib/lv2/corvane.lv2/resources/background-1130x840.png \
  share/corvane/background-1130x840.png lib/clap/corvane.clap \
  lib/vst3/corvane.vst3/Contents/x86_64-linux/corvane.so \
  lib/vst3/corvane.vst3/Contents/Resources/moduleinfo.json \
  lib/vst3/corvane.vst3/Contents/Resources/background-1130x840.png; do
  test -f "${work}/usr/${f}" || { echo "missing: ${f}"; exit 1; }
done
LV2_PATH="${work}/usr/lib/lv2:/usr/lib/lv2" lv2info https://velmora.example/plugins/corvane >"${work}/info.txt"
grep -q "Class: *Instrument" "${work}/info.txt" || { cat "${work}/info.txt"; exit 1; }
grep -q "corvane#ui" "${work}/info.txt" || { cat "${work}/info.txt"; exit 1; }
# The factory songs: LV2 presets lilv lists, VST3 presets in the bundle and
# where Linux VST3 hosts look.
grep -q "^[[:space:]]*First Acid$" "${work}/info.txt" || { cat "${work}/info.txt"; exit 1; }
songs=$(find "$(dirname "$0")/../../resources/examples" -name '*.corvane' | wc -l)
for folder in lib/lv2/corvane.lv2/presets lib/vst3/corvane.vst3/Contents/Resources/Presets \
  share/vst3/presets/Velmora/Corvane; do
  count=$(find "${work}/usr/${folder}" -type f | wc -l)
  test "${count}" = "${songs}" || { echo "${folder}: ${count} presets for ${songs} songs"; exit 1; }
done

# The module exports the VST3 entry points and nothing of the libraries in it.
exports=$(nm -D --defined-only "${work}/usr/lib/vst3/corvane.vst3/Contents/x86_64-linux/corvane.so" |
  awk '$2 == "T" { print $3 }' | sort | tr '\n' ' ')
test "${exports}" = "GetPluginFactory ModuleEntry ModuleExit " || { echo "exports: ${exports}"; exit 1; }
python3 -c 'import json, sys; json.load(open(sys.argv[1]))' \
  "${work}/usr/lib/vst3/corvane.vst3/Contents/Resources/moduleinfo.json"

echo "installed: $(cd "${work}/usr" && find lib/lv2 lib/clap lib/vst3 -type f | sort | tr '\n' ' ')"

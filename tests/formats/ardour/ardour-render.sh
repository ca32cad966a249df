#!/bin/sh
# Renders the instrument through Ardour 7 (Debian's ardour, ardour7-lua with
# its dummy backend: no display, no JACK) into OUT_DIR/render-TYPE.wav.
# usage: ardour-render.sh LV2|VST3 URI_OR_UID BUNDLE OUT_DIR [BPM [BPM2 SECONDS]]
# (with BPM: the session's tempo, and the instrument in "Host Sync")
# Ardour may crash at shutdown after the file is written: the exit status
# says only whether a file was written; the caller judges the file.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
type=$1 id=$2 bundle=$3 out=$4
shift 4
work=$(mktemp -d /tmp/corvane-ardour-XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"   # Ardour's configuration and scan caches, for this run only
mkdir -p "$HOME/.lv2" "$HOME/.vst3" "$out"
case $type in
  LV2)  cp -r "$bundle" "$HOME/.lv2/" ;;
  VST3) cp -r "$bundle" "$HOME/.vst3/"
        # Ardour compares the module's time stamp (with fractions of a second)
        # with its scan cache's (whole seconds): a module copied in the second
        # of the scan would count as changed since, and not be loaded.
        find "$HOME/.vst3" -exec touch -d '2 seconds ago' {} +
        scanner=$(dpkg -L ardour | grep '/ardour-vst3-scanner$' | head -1)
        LD_LIBRARY_PATH=$(dirname "$scanner") "$scanner" -q "$HOME/.vst3/$(basename "$bundle")" \
          >"$work/scan.log" 2>&1 || { cat "$work/scan.log"; exit 1; } ;;
  *) echo "unknown plug-in type $type"; exit 2 ;;
esac
rm -f "$out/render-$type.wav"
QT_QPA_PLATFORM=offscreen timeout 300 ardour7-lua "$here/render.lua" "$work/session" "$type" "$id" "$out" "$@" \
  >"$work/log" 2>&1 || true
grep -E '^PLUGIN|^HOST SYNC|preset|check_outputs|run_export' "$work/log" || true
if [ -s "$out/render-$type.wav" ]; then exit 0; fi
echo "no render; Ardour's output:"; tail -40 "$work/log"; exit 1

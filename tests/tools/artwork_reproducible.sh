#!/usr/bin/env bash
# The committed bitmaps, font and icons are exactly what tools/make_artwork.py
# draws: each of its two runs must reproduce its folder byte for byte, with no
# file missing and none left over.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/corvane-artwork-XXXXXX)
trap 'rm -rf "${work}"' EXIT

/usr/bin/python3 "${root}/tools/make_artwork.py" "${work}/resources"
/usr/bin/python3 "${root}/tools/make_artwork.py" --icons "${work}/icons"

status=0
compare() { # drawn-folder committed-folder
  local drawn=$1 committed=$2
  if ! diff <(cd "${drawn}" && find . -maxdepth 1 -type f | sort) \
            <(cd "${committed}" && find . -maxdepth 1 -type f | sort); then
    echo "file lists differ: ${drawn} (<) and ${committed} (>)"
    status=1
  fi
  for f in "${drawn}"/*; do
    if [ -f "${committed}/$(basename "$f")" ] && ! cmp -s "$f" "${committed}/$(basename "$f")"; then
      echo "differs: ${committed}/$(basename "$f")"
      status=1
    fi
  done
}
compare "${work}/resources" "${root}/resources"
compare "${work}/icons" "${root}/resources/icons"
[ "${status}" -eq 0 ] && echo "artwork reproduced byte for byte"
exit "${status}"

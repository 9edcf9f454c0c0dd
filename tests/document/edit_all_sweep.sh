#!/usr/bin/env bash
# By hand: every TrueType font of the real-font packages that scripts/setup.sh
# installs is opened, has every glyph marked edited and is saved with
# tools/fontroundtrip --edit-all; each saved font must keep every glyph's area
# (outline_areas.py) and pass ots-sanitize. Takes a few minutes, so it is no ctest
# (fontsave_test.cpp runs the check on FreeSans).
#
# usage: tests/document/edit_all_sweep.sh [BUILD_DIR]     (default: build)
# Prints one line per font; the exit status is 1 when any font failed.
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
tool=$build/tools/fontroundtrip/fontroundtrip
[[ -x $tool ]] || { echo "not built: $tool" >&2; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# path and collection member (-1 for a single font)
fonts=(
  "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf -1"
  "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf -1"
  "/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf -1"
  "/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf -1"
  "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc 0"
  "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc 1"
  "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc 2"
)
for f in /usr/share/fonts/truetype/freefont/*.ttf; do
  fonts+=("$f -1")
done

status=0
for entry in "${fonts[@]}"; do
  read -r path member <<<"$entry"
  if [[ ! -f $path ]]; then
    # scripts/setup.sh installs every one of them: under KANVEL_TESTS_STRICT a missing
    # font fails the sweep.
    if [[ ${KANVEL_TESTS_STRICT:-0} != 0 ]]; then
      echo "FAIL (not installed): $path"
      status=1
    else
      echo "skipped (not installed): $path"
    fi
    continue
  fi
  saved=$out/saved.ttf
  args=(--edit-all)
  ((member >= 0)) && args+=(--member "$member")
  label="$(basename "$path")${member/#-1/}"
  [[ $member -ge 0 ]] && label="$(basename "$path") #$member"
  if ! log=$("$tool" "${args[@]}" "$path" "$saved" 2>&1); then
    echo "FAIL $label: fontroundtrip: $(tail -1 <<<"$log")"
    status=1
    continue
  fi
  if ots=$(ots-sanitize "$saved" /dev/null 2>&1); then ots=ok; else ots="FAILED: $ots"; status=1; fi
  areas=$(/usr/bin/python3 tests/document/outline_areas.py "$path" "$saved" "$member") || status=1
  summary=$(/usr/bin/python3 -c 'import json,sys; v=json.loads(sys.argv[1]); w=v["worst"]
print("%d glyphs, %d changed, worst %s per unit of length (glyph %s)%s" % (v["glyphs"], v["changed"],
      w["perLength"] if isinstance(w["perLength"], str) else "%.3f" % w["perLength"], w["glyph"],
      "".join("\n    " + e for e in v["errors"][:5])))' "$areas")
  grep -q '"changed": 0' <<<"$areas" || status=1
  echo "$label: ots-sanitize $ots; $summary"
done
exit $status

#!/usr/bin/env bash
# Takes the README's picture of the main window from the real program, so that it
# shows what the program draws today:
#
#   bash scripts/screenshot.sh [BUILD [OUT.png]]
#
# The built program (BUILD/kanvel, default build/) is started on a copy of IPAex
# Gothic on a virtual display of its own (Xvfb, with openbox to frame the window),
# in a fresh home, so no setting of the user's shows; once its first character is
# drawn the window, frame included, is saved to OUT.png (default
# docs/images/main-window.png). Needs Xvfb, openbox, xdotool and ImageMagick's import
# (scripts/setup.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-docs/images/main-window.png}
font=/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf
for tool in Xvfb openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing (run scripts/setup.sh)" >&2; exit 1; }
done
[[ -x $build/kanvel ]] || { echo "screenshot: $build/kanvel is not built" >&2; exit 1; }
[[ -f $font ]] || { echo "screenshot: IPAex Gothic is not installed" >&2; exit 1; }

work=$(mktemp -d)
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

# A fresh home: the program keeps its settings, gaiji links and runtime files there.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data \
       XDG_CACHE_HOME=$work/cache XDG_STATE_HOME=$work/state XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
cp "$font" "$work/ipaexg.ttf"
chmod 0600 "$work/ipaexg.ttf"

# The server picks a free display and writes its number.
Xvfb -displayfd 3 -screen 0 1280x860x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "screenshot: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

"$build/kanvel" "$work/ipaexg.ttf" >"$work/kanvel.log" 2>&1 &
pids+=($!)
window=$(timeout 60 xdotool search --sync --onlyvisible --name 'Kanvel$' | head -n1) || true
[[ -n $window ]] || { echo "screenshot: no main window" >&2; cat "$work/kanvel.log" >&2; exit 1; }
xdotool windowactivate --sync "$window" 2>/dev/null || true
# The frame openbox put around the window is its parent's parent below the root.
frame=$window
while :; do
  parent=$(xwininfo -id "$frame" -tree | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  root=$(xwininfo -id "$frame" -tree | sed -n 's/^ *Root window id: \(0x[0-9a-f]*\).*/\1/p')
  [[ -z $parent || $parent == "$root" ]] && break
  frame=$parent
done
# Two pictures in a row alike: the first character and the bars are drawn.
previous=
for _ in $(seq 40); do
  sleep 0.5
  import -window "$frame" "$work/shot.png"
  sum=$(convert "$work/shot.png" rgba:- | md5sum)
  [[ $sum == "$previous" ]] && break
  previous=$sum
done
mkdir -p "$(dirname "$out")"
# Without the time stamps ImageMagick writes, the same picture is the same file.
convert "$work/shot.png" -strip -define png:exclude-chunks=date,time "png:$out.part"
mv "$out.part" "$out"
echo "screenshot: $out"

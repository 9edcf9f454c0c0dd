#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Kanvel needs.
# Quick when everything is already there: apt is called only for what is missing.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev libqt6opengl6-dev
  libfontconfig-dev libfreetype-dev zlib1g-dev libpng-dev libjpeg62-turbo-dev
  lld   # fontroundtrip drops unused code and the libraries only it needed
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the fuzz configuration: clang 14 with libFuzzer and the sanitizer runtimes, and
  # llvm-symbolizer for readable sanitizer stacks
  clang clang-14 libfuzzer-14-dev libclang-rt-14-dev llvm
  python3 python3-fonttools python3-freetype python3-booleanoperations
  # the user's manual is made from its Markdown text at build time
  python3-markdown
  opentype-sanitizer libharfbuzz-bin fontconfig
  # the web-font and SVG export checks: SVG rendering and XML well-formedness
  librsvg2-bin libxml2-utils
  # the other font editor the save benchmark is measured against
  fontforge-nox python3-fontforge
  # inputs of the table generators in tools/ (run by hand, never at build time)
  unicode-data
  # the image readers' tests make their pictures with ImageMagick and compare with
  # its reading of them
  imagemagick
  # real fonts used as test inputs
  fonts-ipafont-gothic fonts-ipaexfont fonts-wqy-zenhei fonts-noto-cjk
  fonts-freefont-ttf
  # the SVG import is compared with this renderer's drawing of the theme's icons
  librsvg2-bin adwaita-icon-theme
  # a collection whose members carry embedded bitmap strikes
  fonts-arphic-uming
  # the installed desktop entry and file type are checked as the desktop reads them
  desktop-file-utils shared-mime-info
  # running without a display (offscreen platform needs these at run time)
  libgl1 libegl1 libxkbcommon0 xauth xvfb
  # the whole-program tests on a virtual display: Xvfb (above), keys and clicks,
  # screenshots with ImageMagick's import (above)
  xdotool
  # the printed glyph sheets are checked as PDF: pdfinfo, pdftotext, pdffonts, pdftoppm,
  # and the file's structure and page content with a second reader
  poppler-utils qpdf
  # the gaiji chooser's copy read back on the virtual display: the clipboard, and
  # its rich text as a reader sees it
  xclip unrtf
  # Qt's own dialogs and standard buttons in Japanese
  qt6-translations-l10n
  # arranging all instances' windows under a window manager, their frames read back
  openbox x11-utils
  chromium  # a gaiji link as another program draws it: headless screenshots of a page
  # the tracing benchmark's peer (bench/trace_reference.py), and the benchmarks'
  # measure of each whole process's time and peak memory (bench/procbench.py)
  potrace time
  # how often a tool's export of many files asks the disk to flush, counted from outside
  strace
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  echo "setup: all packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

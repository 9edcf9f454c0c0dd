#!/usr/bin/env bash
# Installs what Kanvel needs, builds it and starts the editor.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "Kanvel is built (build/kanvel) but there is no display to show it on." >&2
  echo "Run it from a desktop session, or under a virtual display: xvfb-run build/kanvel" >&2
  exit 1
fi
exec build/kanvel "$@"

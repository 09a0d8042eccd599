#!/usr/bin/env bash
# Builds the program alone (not the tests and benchmarks) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

# Why the X server DISPLAY names cannot be reached, or nothing when it can:
# its socket in /tmp/.X11-unix (or the abstract one) for ":n", its TCP port
# 6000 + n for "host:n".
x_unreachable() {
  local host="${DISPLAY%:*}" number="${DISPLAY##*:}"
  number="${number%%.*}"
  if [ "$host" = "$DISPLAY" ] || ! [[ "$number" =~ ^[0-9]+$ ]]; then
    echo "DISPLAY=$DISPLAY is not of the form [host]:number"
  elif [ -z "$host" ] || [ "$host" = unix ]; then
    local socket="/tmp/.X11-unix/X$number"
    if ! [ -S "$socket" ] && ! awk -v p="@$socket" '$NF == p { found = 1 } END { exit !found }' /proc/net/unix 2>/dev/null; then
      echo "DISPLAY=$DISPLAY: no X server socket $socket"
    fi
  elif ! timeout 5 bash -c 'exec 3<>"/dev/tcp/$0/$1"' "$host" "$((6000 + number))" 2>/dev/null; then
    echo "DISPLAY=$DISPLAY: no X server answers on $host port $((6000 + number))"
  fi
}

# Why the compositor WAYLAND_DISPLAY names cannot be reached, or nothing when
# it can: its socket, in XDG_RUNTIME_DIR unless the name is a path.
wayland_unreachable() {
  local socket="$WAYLAND_DISPLAY"
  if [[ "$socket" != /* ]] && [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    echo "WAYLAND_DISPLAY=$WAYLAND_DISPLAY: XDG_RUNTIME_DIR, the folder of its socket, is not set"
    return
  fi
  [[ "$socket" == /* ]] || socket="$XDG_RUNTIME_DIR/$socket"
  if ! [ -S "$socket" ]; then
    echo "WAYLAND_DISPLAY=$WAYLAND_DISPLAY: no Wayland socket $socket"
  fi
}

# Said before the first build, which takes minutes; the program itself also
# says so when the display named cannot be opened. A platform chosen through
# QT_QPA_PLATFORM is left to Qt.
if [ -z "${QT_QPA_PLATFORM:-}" ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Volarix Importer needs a graphical display (DISPLAY or WAYLAND_DISPLAY is not set)." >&2
    exit 1
  fi
  reasons=()
  reachable=false
  for named in DISPLAY WAYLAND_DISPLAY; do
    [ -n "${!named:-}" ] || continue
    if [ "$named" = DISPLAY ]; then reason="$(x_unreachable)"; else reason="$(wayland_unreachable)"; fi
    if [ -z "$reason" ]; then reachable=true; else reasons+=("$reason"); fi
  done
  if ! $reachable; then
    echo "Volarix Importer needs a graphical display (the one named by DISPLAY or WAYLAND_DISPLAY cannot be reached):" >&2
    printf '  %s\n' "${reasons[@]}" >&2
    exit 1
  fi
fi
bash scripts/build.sh volarix-importer
exec ./build/importer/volarix-importer "$@"

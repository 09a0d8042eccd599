#!/usr/bin/env bash
# Makes docs/screenshot.png, the window after the Readerware example's import,
# on a virtual X display (Xvfb) driven by xdotool. Not needed to build, run or
# test the program; it installs its own tools (Xvfb, xdotool, xwd, netpbm).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh xvfb xauth xdotool x11-apps netpbm
bash scripts/build.sh volarix-importer

work=$(mktemp -d)
server=""
program=""
cleanup() {
  [ -z "$program" ] || kill "$program" 2>/dev/null || true
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x700x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

sqlite3 -bail "$work/MyBooks.mdb" <resources/catalogue.sql
mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime ./build/importer/volarix-importer >/dev/null 2>&1 &
program=$!

window() { xdotool search --sync --onlyvisible --name "$1" | tail -n "${2:-1}" | head -n 1; }
main=$(window '^Volarix Importer v')
xdotool windowfocus --sync "$main"
xdotool type --delay 20 "$work/MyBooks.mdb"
xdotool key Tab End Tab space                                 # Readerware v2, the last entry; Import...
form=$(window '^Readerware v2$')
xdotool windowfocus --sync "$form"
xdotool type --delay 20 examples/readerware/books.csv
xdotool mousemove --window "$form" 209 188 click 1            # Start
xdotool search --sync --onlyvisible --name '^Readerware v2 \(3\)$' >/dev/null
sleep 1
box=$(window '^Readerware v2 \(3\)$')
form=$(window '^Readerware v2 \(3\)$' 2)

# Without a window manager the root window does not show the dialogs: each
# window is taken alone and put where it stands on the screen.
# Each with a one-pixel frame, as there is no window manager to draw one.
capture() { xwd -id "$1" -silent | xwdtopnm 2>/dev/null | pnmmargin -color '#606060' 1; }
at() { xdotool getwindowgeometry "$1" | awk '/Position/ { split($2, p, ","); print p[1], p[2] }'; }
read -r mx my < <(at "$main")
read -r fx fy < <(at "$form")
read -r bx by < <(at "$box")
capture "$main" >"$work/main.pnm"
capture "$form" >"$work/form.pnm"
capture "$box" >"$work/box.pnm"
mkdir -p docs
pnmpaste "$work/form.pnm" $((fx - mx)) $((fy - my)) "$work/main.pnm" |
  pnmpaste "$work/box.pnm" $((bx - mx)) $((by - my)) |
  pnmtopng -compression 9 >docs/screenshot.png
echo "screenshot.sh: docs/screenshot.png"

#!/usr/bin/env bash
# The Wine test environment: a private 32-bit prefix and an Xvfb display.
#   wine_env.sh start STATE_DIR   creates both and writes STATE_DIR/env for the tests to source
#   wine_env.sh stop STATE_DIR    ends Xvfb and the Wine server, and removes the prefix
set -u
action=$1
state=$2

stop() {
  [ -f "$state/env" ] || return 0
  # shellcheck disable=SC1091
  . "$state/env"
  WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
  rm -rf "$state"
}

if [ "$action" = stop ]; then
  stop
  exit 0
fi

stop
mkdir -p "$state"
prefix="$state/prefix"

# A display number nobody uses.
display=
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "no free X display"; exit 1; }
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$state/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

cat >"$state/env" <<ENV
export WINEPREFIX=$prefix
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=:$display
XVFB_PID=$xvfb_pid
ENV
# shellcheck disable=SC1091
. "$state/env"
if ! wineboot -i >"$state/wineboot.log" 2>&1; then
  echo "wineboot failed:"; cat "$state/wineboot.log"; exit 1
fi
wineserver -w
# Wine links the user's Desktop, Documents, Downloads and media folders to the host's home
# folder; they become plain folders of the prefix, so that nothing a program under test puts
# there (a desktop shortcut, a document) lands in the home folder or is kept between runs.
for link in "$prefix"/drive_c/users/*/*; do
  if [ -L "$link" ]; then rm -f "$link" && mkdir "$link"; fi
done
echo "Wine prefix $prefix on display :$display"

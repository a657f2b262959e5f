#!/usr/bin/env bash
# One viewer session on the display of its own that xvfb-run gives it: starts the command, waits for
# the viewer's window and its first drawing, takes pictures, optionally drives it, closes it with
# Escape and records what happened, each in a file of OUT:
#   first.png, geometry (W H), watch_before / watch_after (present or absent), exit, stderr,
#   and with DRIVE=1 turned.png (after a drag with button 1) and flat.png (after the key c).
# usage: viewer_session.sh OUT INPUT COMMAND... (INPUT is the command's standard input; WATCH, when
# set, is a path whose presence is recorded before and after the window closes.)
set -u
out=$1
input=$2
shift 2

watch() {
  if [ -n "${WATCH:-}" ]; then
    if [ -e "$WATCH" ]; then echo present; else echo absent; fi >"$out/$1"
  fi
}

# Waits until a picture of the window differs from the given one (or, with none, shows the view's
# frame colour, which only the OpenGL drawing puts there) and has stopped changing: a change of view
# may lay the window out again and draw twice.
picture() {
  local name=$1 before=${2:-} ready=""
  for _ in $(seq 100); do
    import -window "$wid" "$out/next.png" 2>/dev/null || true
    n=$(compare -metric AE "$out/$name" "$out/next.png" null: 2>&1 || true)
    if [ -n "$ready" ] && [ "${n%% *}" = "0" ]; then
      rm -f "$out/next.png"
      return 0
    fi
    mv -f "$out/next.png" "$out/$name"
    if [ -z "$before" ]; then
      [ "$(convert "$out/$name" -format '%[pixel:p{1,300}]' info: 2>/dev/null)" = "srgb(0,75,75)" ] && ready=1
    else
      n=$(compare -metric AE "$out/$before" "$out/$name" null: 2>&1 || true)
      [ "${n%% *}" != "0" ] && ready=1
    fi
    sleep 0.1
  done
  echo "no picture $name" >>"$out/problems"
}

"$@" <"$input" 2>"$out/stderr" &
pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Torvane$' 2>/dev/null | head -1)
if [ -z "$wid" ]; then
  echo "no window" >>"$out/problems"
  kill "$pid" 2>/dev/null
  wait "$pid"
  echo $? >"$out/exit"
  exit 0
fi
picture first.png
xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p' >"$out/geometry"
watch watch_before

if [ "${DRIVE:-0}" = 1 ]; then
  # One command each: chained in one call, the motion outran the press.
  xdotool mousemove --window "$wid" --sync 450 300
  xdotool mousedown 1
  xdotool mousemove --window "$wid" --sync 500 330
  xdotool mousemove --window "$wid" --sync 530 340
  xdotool mouseup 1
  picture turned.png first.png
  xdotool windowfocus --sync "$wid"
  xdotool key --window "$wid" c
  picture flat.png turned.png
fi

xdotool windowfocus --sync "$wid" 2>/dev/null
xdotool key --window "$wid" Escape
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "still running after Escape" >>"$out/problems"
  kill "$pid"
fi
wait "$pid"
echo $? >"$out/exit"
watch watch_after
exit 0

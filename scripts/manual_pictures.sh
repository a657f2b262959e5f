#!/usr/bin/env bash
# Makes the user manual's pictures (resources/manual/*.png) from the program's own windows: starts
# viridane on an X server of its own (Xvfb), sets up each scene with xdotool as a user would, and cuts
# the pictures out of screenshots with ImageMagick. banner.png is a drawing.
#
#   bash scripts/manual_pictures.sh [path/to/viridane] [picture ...]
#
# Without picture names every picture is made. A scene whose command the program does not have yet
# (the window shows no change) keeps the picture already there and says so. The pictures are built
# into the program: rebuild after running this.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN=$(realpath "${1:-$ROOT/build/dev/viridane}")
shift || true
OUT=$ROOT/resources/manual
WORK=$(mktemp -d /tmp/manual-pictures-XXXXXX)
WANTED=" $* "
KEPT=()

for tool in Xvfb xdotool convert import; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
[ -x "$BIN" ] || { echo "no program at $BIN" >&2; exit 1; }

XVFB_PID=
EDITOR_PID=
cleanup() {
  [ -n "$EDITOR_PID" ] && kill "$EDITOR_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  # KEEP_WORK=1 keeps the screenshots, to look at a scene.
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$WORK"
}
trap cleanup EXIT

# --- The X server: a number of our own, far from those xvfb-run and the tests take. ---
start_display() {
  local n
  for ((n = 4000 + $$ % 3000; ; n++)); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 100); do
      if xdotool getdisplaygeometry >/dev/null 2>&1; then
        kill -0 "$XVFB_PID" 2>/dev/null && return 0
        break
      fi
      sleep 0.05
    done
    kill "$XVFB_PID" 2>/dev/null || true
  done
}

wanted() { [ "$WANTED" = "  " ] || [[ "$WANTED" == *" $1 "* ]]; }

# The same picture gives the same bytes: no time stamps or other text chunks. The pictures are built
# into the program, so each is kept in true colour or with a palette of 256, whichever is smaller.
save_png() {  # source, name
  local png=(-strip -define png:exclude-chunks=date,time,tEXt,zTXt -define png:compression-level=9)
  convert "$1" "${png[@]}" "PNG24:$WORK/full-$2"
  convert "$1" +dither -colors 256 "${png[@]}" "PNG8:$WORK/palette-$2"
  if [ "$(stat -c %s "$WORK/palette-$2")" -lt "$(stat -c %s "$WORK/full-$2")" ]; then
    cp "$WORK/palette-$2" "$OUT/$2"
  else
    cp "$WORK/full-$2" "$OUT/$2"
  fi
  echo "made $2 ($(stat -c %s "$OUT/$2") bytes)"
}

keep() {  # name, reason
  KEPT+=("$1 ($2)")
  echo "kept $1: $2" >&2
}

shot() { import -window root "$1"; }

# The bounding box (WxH+X+Y) of the pixels that differ between two screenshots, or "" when none do.
changes() {
  local box
  box=$(convert "$1" "$2" -compose difference -composite -colorspace gray -threshold 0 -format '%@' info: 2>/dev/null)
  case $box in 0x0*) echo "" ;; *) echo "$box" ;; esac
}

# A box grown by a margin on every side.
grow() {  # WxH+X+Y, margin
  local w h x y m=$2
  IFS='x+' read -r w h x y <<<"$1"
  echo "$((w + 2 * m))x$((h + 2 * m))+$((x - m))+$((y - m))"
}

cut() {  # source, WxH+X+Y, output
  convert "$1" -crop "$2" +repage "$3"
}

# The box of what differs from the background colour inside an area: the drawn part of a canvas.
drawn_box() {  # source, area WxH+X+Y, background
  local bx by w h x y
  IFS='x+' read -r _ _ bx by <<<"$2"
  IFS='x+' read -r w h x y <<<"$(convert "$1" -crop "$2" +repage -bordercolor "$3" -border 1 -fuzz 3% \
    -format '%@' info:)"
  echo "${w}x${h}+$((x - 1 + bx))+$((y - 1 + by))"
}

# --- The editor in a profile folder of its own, with the given preference lines. ---
PROFILE=
editor() {  # preference lines (pref="value" ...), then --, then the program's arguments
  local prefs=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do prefs+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  PROFILE=$(mktemp -d "$WORK/profile-XXXXXX")
  {
    printf '<?xml version="1.0"?>\n<plexaprefs xmlns="x" lastupdate="1">\n'
    for p in "${prefs[@]}"; do printf '<pref %s>\n' "$p"; done
    printf '</plexaprefs>\n'
  } >"$PROFILE/.plexa_rc"
  (cd "$MODELS" && USERPROFILE=$PROFILE HOME=$PROFILE exec "$BIN" "$@" >>"$WORK/editor.log" 2>&1) &
  EDITOR_PID=$!
  MAIN=$(xdotool search --sync --onlyvisible --name '^(Viridane|.*\.(ssa|net|xml))\*?$' | head -1)
  xdotool windowfocus --sync "$MAIN"
  settle
}

stop_editor() {
  [ -n "$EDITOR_PID" ] && kill "$EDITOR_PID" 2>/dev/null || true
  wait "$EDITOR_PID" 2>/dev/null || true
  EDITOR_PID=
}

# Time for the program to draw what the last key or click changed.
settle() { sleep "${1:-0.6}"; }

keys() { xdotool key --clearmodifiers --delay 80 "$@"; settle; }

typed() { xdotool type --delay 40 "$1"; settle; }

# Where the main window lies on the screen: WxH+X+Y.
window_box() {  # window id
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "${WIDTH}x${HEIGHT}+$X+$Y"
}

# The canvas's area of the main window: below the tab bar, above the status line.
canvas_box() {
  local w h x y
  IFS='x+' read -r w h x y <<<"$(window_box "$MAIN")"
  echo "$((w - 4))x$((h - 150))+$((x + 2))+$((y + 122))"
}

# --- Models the scenes load ---
MODELS=$WORK/models
mkdir -p "$MODELS"
model() {  # name, text
  printf '%s' "$2" >"$MODELS/$1"
}

model glycolysis.ssa '// Upper glycolysis
[Glucose] = 5 mM;
[ATP] = 10 mM;
[HK] = 0.002 mM;
[PGI] = 0.002 mM;
[PFK] = 0.002 mM;
[ALD] = 0.002 mM;
HK : Glucose + ATP -> G6P + ADP | 0.1 mM, 0.2 mM - 100;
PGI : G6P -> F6P | 0.5 mM - 200;
PFK : F6P + ATP -> F16BP + ADP | 0.1 mM, 0.1 mM - 150;
ALD : F16BP -> DHAP + GAP | 0.05 mM - 80;
display (Glucose, G6P, F6P, F16BP);
duration = 30;
'
model cascade.ssa '// A kinase cascade switched on by a signal
[S] = 1 mM;
[K1] = 2 mM;
[K2] = 2 mM;
[T] = 3 mM;
R : K1 -> K1p | 0.4 mM - 5;
R : S | 0.2 mM;
K1p : K2 -> K2p | 0.3 mM - 8;
K2p : T -> Tp | 0.5 mM - 12;
P : Tp -> T | 1 mM - 3;
display (K1p, K2p, Tp);
duration = 30;
'
model doses.ssa '// The same pathway for three doses of the substrate
input [A] = 1 mM, 2 mM, 4 mM;
[E1] = 0.02 mM;
[E2] = 0.02 mM;
E1 : A -> B | 0.5 mM - 10;
E2 : B -> C | 0.2 mM - 4;
display (A, B, C);
duration = 10;
'
model swap-before.ssa 'E : NADH + Pyruvate -> NAD + Lactate | 0.1 mM, 0.2 mM - 50;
'
model swap-after.ssa 'E : Pyruvate + NADH -> NAD + Lactate | 0.2 mM, 0.1 mM - 50;
'

start_display

# --- The main window, its menu and tool bar ---
if wanted viridane.png || wanted menubar.png; then
  editor -- glycolysis.ssa
  shot "$WORK/main.png"
  box=$(window_box "$MAIN")
  cut "$WORK/main.png" "$box" "$WORK/window.png"
  if wanted viridane.png; then
    convert "$WORK/window.png" -resize 78% "$WORK/viridane.png"
    save_png "$WORK/viridane.png" viridane.png
  fi
  IFS='x+' read -r _ _ wx wy <<<"$box"
  # The menu bar with the tool bar and the zoom slider under it: the window's top left, up to the panel.
  wanted menubar.png && { cut "$WORK/main.png" "604x92+$wx+$wy" "$WORK/menubar.png"; save_png "$WORK/menubar.png" menubar.png; }
  stop_editor
fi

# The mouse-help panel at the main window's top right (401 x 74).
panel_box() {
  local w x y
  IFS='x+' read -r w _ x y <<<"$(window_box "$MAIN")"
  echo "401x74+$((x + w - 401))+$y"
}

# The centre of the first molecule (pure yellow fill) from the left of the canvas: "X Y".
first_molecule() {  # screenshot
  local canvas cx cy w h x y
  canvas=$(canvas_box)
  IFS='x+' read -r _ _ cx cy <<<"$canvas"
  # The yellow of the left-most molecule: its own column of yellow.
  IFS='x+' read -r w h x y <<<"$(convert "$1" -crop "$canvas" +repage -fuzz 4% -fill black \
    +opaque yellow -fill white -opaque yellow -format '%@' info:)"
  echo "$((cx + x + 12)) $((cy + y + h / 2))"
}

# --- Pointer scenes: the help panel while the pointer rests on a molecule, with and without Shift,
# the rubber band, the molecule's pop-up menu ---
if wanted mouse-help.png || wanted mouse-keyboard.png || wanted mouse-commands.png; then
  editor -- doses.ssa
  xdotool mousemove 900 900
  settle
  shot "$WORK/idle.png"
  read -r mx my <<<"$(first_molecule "$WORK/idle.png")"
  xdotool mousemove "$mx" "$my"
  settle
  shot "$WORK/hover.png"
  panel=$(panel_box)
  cut "$WORK/idle.png" "$panel" "$WORK/panel-idle.png"
  cut "$WORK/hover.png" "$panel" "$WORK/panel-hover.png"
  hovering=yes
  [ -n "$(changes "$WORK/panel-idle.png" "$WORK/panel-hover.png")" ] || hovering=
  # Without the pointer's help the panel at rest still shows what it is.
  if wanted mouse-help.png; then
    save_png "$WORK/panel-hover.png" mouse-help.png
    [ -n "$hovering" ] || echo "  (the panel at rest: it does not follow the pointer)" >&2
  fi
  if wanted mouse-commands.png; then
    if [ -z "$hovering" ]; then
      keep mouse-commands.png "the help panel does not follow the pointer"
    else
      # The panel above the pointed molecule: the window's top down to below the molecule.
      IFS='x+' read -r ww _ wx wy <<<"$(window_box "$MAIN")"
      cut "$WORK/hover.png" "${ww}x$((my - wy + 60))+$wx+$wy" "$WORK/commands.png"
      convert "$WORK/commands.png" -resize 78% "$WORK/commands.png"
      save_png "$WORK/commands.png" mouse-commands.png
    fi
  fi
  if wanted mouse-keyboard.png; then
    xdotool keydown shift
    settle
    shot "$WORK/shift.png"
    xdotool keyup shift
    cut "$WORK/shift.png" "$panel" "$WORK/panel-shift.png"
    if [ -z "$hovering" ] || [ -z "$(changes "$WORK/panel-hover.png" "$WORK/panel-shift.png")" ]; then
      keep mouse-keyboard.png "the help panel does not follow the pointer and the Shift key"
    else
      save_png "$WORK/panel-shift.png" mouse-keyboard.png
    fi
  fi
  stop_editor
fi

if wanted menu-type.png; then
  editor -- doses.ssa
  xdotool mousemove 900 900
  settle
  shot "$WORK/before.png"
  read -r mx my <<<"$(first_molecule "$WORK/before.png")"
  xdotool mousemove "$mx" "$my" click 3
  settle
  shot "$WORK/menu.png"
  box=$(changes "$WORK/before.png" "$WORK/menu.png")
  if [ -z "$box" ]; then
    keep menu-type.png "no pop-up menu on a molecule"
  else
    # The menu with the molecule it was opened on.
    IFS='x+' read -r w h x y <<<"$box"
    left=$((mx - 60 < x ? mx - 60 : x))
    top=$((my - 30 < y ? my - 30 : y))
    cut "$WORK/menu.png" "$((x + w + 8 - left))x$((y + h + 8 - top))+$left+$top" "$WORK/menu-type.png"
    save_png "$WORK/menu-type.png" menu-type.png
  fi
  xdotool key Escape
  stop_editor
fi

if wanted rubber-band-selection.png; then
  editor -- cascade.ssa
  xdotool mousemove 900 900
  settle
  shot "$WORK/before.png"
  drawn=$(drawn_box "$WORK/before.png" "$(canvas_box)" white)
  IFS='x+' read -r w h x y <<<"$drawn"
  # From the background above and left of the network, over its first half.
  xdotool mousemove $((x - 14)) $((y - 14)) mousedown 1
  for step in 1 2 3 4 5 6; do
    xdotool mousemove $((x - 14 + step * (w / 2 + 14) / 6)) $((y - 14 + step * (h + 28) / 6))
    sleep 0.1
  done
  settle
  shot "$WORK/band.png"
  xdotool mouseup 1
  if [ -z "$(changes "$WORK/before.png" "$WORK/band.png")" ]; then
    keep rubber-band-selection.png "no rubber band on a drag"
  else
    cut "$WORK/band.png" "$(grow "$drawn" 24)" "$WORK/rubber.png"
    save_png "$WORK/rubber.png" rubber-band-selection.png
  fi
  stop_editor
fi

# --- Menus and the dialog line ---
if wanted keyboard-commands.png; then
  # The Edit menu in the Emacs key set.
  editor 'emacs_keys="true"' -- glycolysis.ssa
  shot "$WORK/before.png"
  keys alt+e
  shot "$WORK/menu.png"
  box=$(changes "$WORK/before.png" "$WORK/menu.png")
  cut "$WORK/menu.png" "$(grow "$box" 4)" "$WORK/edit-menu.png"
  save_png "$WORK/edit-menu.png" keyboard-commands.png
  keys Escape
  stop_editor
fi

if wanted file-selection-box.png; then
  # "Load" on the dialog line, its list of the folder's files shown by Tab.
  editor 'smart_dialog="true"' -- glycolysis.ssa
  shot "$WORK/before.png"
  keys ctrl+l
  keys Tab
  shot "$WORK/dialog.png"
  # The tab bar, the dialog line and the list under it, the whole width of the window.
  IFS='x+' read -r ww _ wx wy <<<"$(window_box "$MAIN")"
  cut "$WORK/dialog.png" "${ww}x86+$wx+$((wy + 76))" "$WORK/files.png"
  convert "$WORK/files.png" -resize 78% "$WORK/files.png"
  save_png "$WORK/files.png" file-selection-box.png
  keys ctrl+g
  stop_editor
fi

# --- Networks as the editor saves them, changed by hand for the scenes that need it ---
# Saves the network loaded from model as name, through "Save as" on the dialog line.
save_native() {  # model, name
  editor 'smart_dialog="true"' -- "$1"
  keys ctrl+shift+s
  keys ctrl+a ctrl+k
  typed "$2"  # a name that no file's name begins with, or the line completes it
  keys Return
  stop_editor
  [ -s "$MODELS/$2" ] || { echo "the editor did not save $2" >&2; exit 1; }
}

# The part of the canvas that the network covers, with a margin.
network_picture() {  # screenshot, output
  cut "$1" "$(grow "$(drawn_box "$1" "$(canvas_box)" white)" 10)" "$2"
}

if wanted align-before.png || wanted align-after.png || wanted fog.png; then
  save_native cascade.ssa tidy.net
fi

if wanted align-before.png || wanted align-after.png; then
  # Every molecule and enzyme a little off its place, then "Align nodes".
  awk 'BEGIN { srand(7) }
       /^\[S/ { $3 += int(rand() * 30) - 15; $4 += int(rand() * 24) - 12 }
       { print }' "$MODELS/tidy.net" >"$MODELS/untidy.net"
  editor -- untidy.net
  xdotool mousemove 1200 1000
  shot "$WORK/before.png"
  keys ctrl+j
  shot "$WORK/after.png"
  network_picture "$WORK/before.png" "$WORK/align-before.png"
  network_picture "$WORK/after.png" "$WORK/align-after.png"
  save_png "$WORK/align-before.png" align-before.png
  save_png "$WORK/align-after.png" align-after.png
  stop_editor
fi

if wanted fog.png; then
  # The kinase cascade's first step clear (its four nodes come first), the rest fogged: the nodes' and
  # arcs' "F" flags.
  awk '
    # "F" after the label and the residue.
    function fog_node(line) {
      if (!match(line, /^\[S[0-9]+ [0-9]+ [-0-9.e]+ [-0-9.e]+ [^ ]+ [^ ]+ [0-9]+\{[^}]*\}(-|\{[^}]*\})/)) return line
      return substr(line, 1, RLENGTH) "F" substr(line, RLENGTH + 1)
    }
    /^\[S/ {
      split($1, id, "S")
      if (id[2] + 0 > 4) { fogged[id[2]] = 1; $0 = fog_node($0) }
    }
    /^\[A/ {
      split($1, id, "A"); destination = $6; sub(/[{F].*/, "", destination)
      if (fogged[$5] || fogged[destination]) { fogged[id[2]] = 1; sub(/^\[A[0-9]+ [^ ]+ [0-9]+ [0-9]+ [0-9]+ [0-9]+/, "&F") }
    }
    { print }' "$MODELS/tidy.net" >"$MODELS/fogged.net"
  editor -- fogged.net
  xdotool mousemove 1200 1000
  shot "$WORK/fog.png"
  network_picture "$WORK/fog.png" "$WORK/fog-cut.png"
  save_png "$WORK/fog-cut.png" fog.png
  stop_editor
fi

if wanted duplicate.png; then
  # Everything selected, then duplicated: the copy stands beside the network, selected.
  editor -- doses.ssa
  xdotool mousemove 1200 1000
  keys ctrl+a
  keys ctrl+shift+c
  shot "$WORK/duplicate.png"
  network_picture "$WORK/duplicate.png" "$WORK/duplicate-cut.png"
  save_png "$WORK/duplicate-cut.png" duplicate.png
  stop_editor
fi

if wanted swap.png; then
  # The reaction before and after its main substrate was swapped with the other one.
  editor -- swap-before.ssa
  xdotool mousemove 1200 1000
  shot "$WORK/swap-before.png"
  network_picture "$WORK/swap-before.png" "$WORK/left.png"
  stop_editor
  editor -- swap-after.ssa
  xdotool mousemove 1200 1000
  shot "$WORK/swap-after.png"
  network_picture "$WORK/swap-after.png" "$WORK/right.png"
  stop_editor
  convert -size 60x40 xc:white -fill '#2020ff' -stroke '#2020ff' -strokewidth 3 -draw "line 8,20 44,20" \
    -stroke none -draw "polygon 54,20 40,11 40,29" "$WORK/arrow.png"
  convert "$WORK/left.png" "$WORK/arrow.png" "$WORK/right.png" -background white -gravity center +append \
    "$WORK/swap.png"
  save_png "$WORK/swap.png" swap.png
fi

# --- The curves viewer on the simulator's results ---
viewer_picture() {  # model, output name
  (cd "$MODELS" && "$BIN" -a "$1" -o "$WORK/${1%.ssa}.gz" >>"$WORK/editor.log" 2>&1)
  "$BIN" -v "$WORK/${1%.ssa}.gz" >>"$WORK/editor.log" 2>&1 &
  local pid=$! wid
  wid=$(xdotool search --sync --onlyvisible --name '^Torvane$' | head -1)
  settle 1.5
  shot "$WORK/viewer.png"
  cut "$WORK/viewer.png" "$(window_box "$wid")" "$WORK/viewer-window.png"
  convert "$WORK/viewer-window.png" -resize 80% "$WORK/viewer-window.png"
  save_png "$WORK/viewer-window.png" "$2"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
wanted Vistrel.png && viewer_picture glycolysis.ssa Vistrel.png
# Several initial doses: one plane of curves per dose, and the slider that steps through them.
wanted quennel-window.png && viewer_picture doses.ssa quennel-window.png

# --- The About window ---
if wanted ostrane.png; then
  editor -- glycolysis.ssa
  # The menu opens with no item chosen: Down takes its first, "About Viridane".
  keys alt+h
  keys Down Return
  about=$(xdotool search --sync --onlyvisible --name '^About Viridane$' | head -1)
  settle
  shot "$WORK/about.png"
  cut "$WORK/about.png" "$(window_box "$about")" "$WORK/about-window.png"
  save_png "$WORK/about-window.png" ostrane.png
  stop_editor
fi

# --- The formula dialog, once the gates of a model are extracted ---
# The Formula menu: Help's menu, then Left to it (its letter is File's too), then an item's letter.
formula_item() {  # letter
  keys alt+h
  keys Left "$1"
}

if wanted formula-box.png; then
  cp "$ROOT/tests/gates/data/and_model.xml" "$MODELS/and.xml"
  editor 'smart_dialog="true"' -- and.xml
  # "Extract Gates: " on the dialog line; "a" and "." complete to the one model, which answers it.
  formula_item e
  typed a.
  for _ in $(seq 100); do [ -s "$MODELS/and_gates.csv" ] && break; sleep 0.1; done
  settle 1
  # The dialog comes up around the pointer: over the canvas, away from the network.
  xdotool mousemove 600 500
  settle
  shot "$WORK/gates.png"
  formula_item f
  settle 1
  shot "$WORK/formula.png"
  # The dialog is what changed over the canvas (it has no title to find it by).
  canvas=$(canvas_box)
  IFS='x+' read -r _ _ cx cy <<<"$canvas"
  cut "$WORK/gates.png" "$canvas" "$WORK/gates-canvas.png"
  cut "$WORK/formula.png" "$canvas" "$WORK/formula-canvas.png"
  box=$(changes "$WORK/gates-canvas.png" "$WORK/formula-canvas.png")
  if [ ! -s "$MODELS/and_gates.csv" ] || [ -z "$box" ]; then
    keep formula-box.png "no formula dialog"
  else
    typed A.B
    shot "$WORK/formula.png"
    IFS='x+' read -r w h x y <<<"$box"
    cut "$WORK/formula.png" "${w}x$h+$((cx + x))+$((cy + y))" "$WORK/formula-window.png"
    save_png "$WORK/formula-window.png" formula-box.png
  fi
  stop_editor
fi

# --- A drawing: the program's name over a small network ---
if wanted banner.png; then
  BOLD=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
  SANS=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  convert -size 640x120 gradient:'#1e5e3a'-'#3f9a5e' \
    -stroke '#d8f0dc' -strokewidth 3 -fill none -draw "line 470,60 540,60" -draw "line 505,60 505,34" \
    -fill '#d8f0dc' -stroke none -draw "polygon 552,60 538,52 538,68" \
    -fill '#fff3b0' -stroke '#0e3a20' -strokewidth 2 -draw "ellipse 445,60 26,16 0,360" \
    -draw "ellipse 590,60 26,16 0,360" -fill '#c8f4f4' -draw "roundrectangle 490,12 520,34 5,5" \
    -fill white -stroke none -font "$BOLD" -pointsize 46 -annotate +24+66 'VIRIDANE' \
    -fill '#d8f0dc' -font "$SANS" -pointsize 15 -annotate +26+96 'Bio-networks: draw, simulate, view' \
    "$WORK/banner.png"
  save_png "$WORK/banner.png" banner.png
fi

if [ ${#KEPT[@]} -gt 0 ]; then
  echo "kept as they were:" >&2
  printf '  %s\n' "${KEPT[@]}" >&2
fi

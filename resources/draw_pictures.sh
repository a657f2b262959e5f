#!/usr/bin/env bash
# Draws the editor's built-in pictures (tool bar, tabs, mouse-help panel, About window) with
# ImageMagick. The PNGs are committed beside this script; run it again after changing a drawing:
#   bash resources/draw_pictures.sh
set -euo pipefail
cd "$(dirname "$0")"
BOLD=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
SERIF_BOLD=/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf
SERIF_ITALIC=/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf
# No timestamps or other metadata: the same drawing gives the same bytes.
png() {
  local out=$1
  shift
  convert "$@" -strip -define png:exclude-chunks=date,time,tEXt,zTXt "PNG32:$out"
}

OUTLINE='#3a3a3a'

# --- Tabs: close cross and new-tab plus (12 x 12) ---
png croix.png -size 12x12 xc:none -stroke '#8a2020' -strokewidth 2 -draw "line 2.5,2.5 9.5,9.5" \
  -draw "line 9.5,2.5 2.5,9.5"
png plus.png -size 12x12 xc:none -stroke '#1f5f1f' -strokewidth 2 -draw "line 6,1.5 6,10.5" \
  -draw "line 1.5,6 10.5,6"

# --- Mouse seen from above, buttons at the top (48 x 30; button centres at x 9, 24 and 39) ---
mouse() {  # output, pressed button (0 none, 1-3)
  local out=$1 pressed=$2 x0=0 x1=0
  case $pressed in
    1) x0=1; x1=16 ;;
    2) x0=16; x1=31 ;;
    3) x0=31; x1=47 ;;
  esac
  local body="roundrectangle 1.5,1.5 46.5,62 15,15"
  png "$out" -size 48x30 xc:none \
    \( -size 48x30 xc:none -fill '#f4f4f0' -draw "$body" \) -composite \
    \( -size 48x30 xc:none -fill '#e03c3c' -draw "rectangle $x0,0 $x1,16" \
       \( -size 48x30 xc:none -fill white -draw "$body" \) -compose DstIn -composite \) \
    -compose over -composite \
    -fill none -stroke "$OUTLINE" -strokewidth 1.3 -draw "$body" \
    -draw "line 16,1.5 16,16.5" -draw "line 31,1.5 31,16.5" -draw "line 1.5,16.5 46.5,16.5" \
    -fill '#8c8c8c' -stroke "$OUTLINE" -strokewidth 1 -draw "roundrectangle 21.5,4.5 26.5,12.5 2,2"
}
mouse hp-mouse.png 0
mouse hp-mouse-1.png 1
mouse hp-mouse-2.png 2
mouse hp-mouse-3.png 3

# --- Shift and Ctrl keys, one above the other, the held ones lit (51 x 36) ---
keys() {  # output, shift held, ctrl held
  local out=$1 shift_fill='#ececec' shift_text='#303030' ctrl_fill='#ececec' ctrl_text='#303030'
  if [ "$2" = 1 ]; then shift_fill='#e03c3c'; shift_text=white; fi
  if [ "$3" = 1 ]; then ctrl_fill='#e03c3c'; ctrl_text=white; fi
  png "$out" -size 51x36 xc:none -stroke "$OUTLINE" -strokewidth 1 \
    -fill "$shift_fill" -draw "roundrectangle 1.5,1.5 49.5,16.5 3,3" \
    -fill "$ctrl_fill" -draw "roundrectangle 1.5,19.5 35.5,34.5 3,3" \
    -stroke none -font "$BOLD" -pointsize 10 \
    -fill "$shift_text" -annotate +10+13 'Shift' \
    -fill "$ctrl_text" -annotate +7+31 'Ctrl'
}
keys kbd.png 0 0
keys kbd-shift.png 1 0
keys kbd-ctrl.png 0 1
keys kbd-shift-ctrl.png 1 1

# --- Tool bar (21 x 21): node kinds as the canvas draws them ---
png oval.png -size 21x21 xc:none -fill '#9cc8f5' -stroke '#24528a' -strokewidth 1.3 \
  -draw "roundrectangle 1.5,5.5 19.5,15.5 5,5"
png molecule.png -size 21x21 xc:none -fill '#ffd77e' -stroke '#8a5a00' -strokewidth 1.3 \
  -draw "ellipse 10.5,10.5 9,6 0,360"
png rect.png -size 21x21 xc:none -fill '#a9e3a0' -stroke '#2f6a29' -strokewidth 1.3 \
  -draw "rectangle 1.5,5.5 19.5,15.5"
png recep.png -size 21x21 xc:none -fill '#f2abc9' -stroke '#8a2d5a' -strokewidth 1.3 \
  -draw "polygon 1.5,5.5 16,5.5 19.5,10.5 16,15.5 1.5,15.5 5,10.5"
png complex.png -size 21x21 xc:none -fill '#eef4fb' -stroke '#24528a' -strokewidth 1 \
  -draw "roundrectangle 0.5,2.5 20.5,18.5 3,3" \
  -fill '#9cc8f5' -draw "roundrectangle 2.5,5.5 10,15.5 3,3" -draw "roundrectangle 11,5.5 18.5,15.5 3,3"
png bold.png -size 21x21 xc:none -fill '#202020' -font "$SERIF_BOLD" -pointsize 16 -gravity center \
  -annotate +0+0 'B'
png italic.png -size 21x21 xc:none -fill '#202020' -font "$SERIF_ITALIC" -pointsize 18 -gravity center \
  -annotate +0+0 'I'
png memb_ellipse.png -size 21x21 xc:none -fill '#f5f0dc' -stroke '#b07a1a' -strokewidth 1.2 \
  -draw "ellipse 10.5,10.5 9.5,8 0,360" -fill none -draw "ellipse 10.5,10.5 7,5.5 0,360"
png memb_rect.png -size 21x21 xc:none -fill '#f5f0dc' -stroke '#b07a1a' -strokewidth 1.2 \
  -draw "roundrectangle 1,2.5 20,18.5 3,3" -fill none -draw "roundrectangle 3.5,5 17.5,16 2,2"
# Substrate to product with the enzyme's arc onto the reaction.
png reaction.png -size 21x21 xc:none -stroke '#202020' -strokewidth 1.4 -fill none \
  -draw "line 2,15.5 15,15.5" -fill '#202020' -draw "polygon 19.5,15.5 14,12.5 14,18.5" \
  -fill none -stroke '#24528a' -draw "line 10.5,3 10.5,12.5" -fill '#24528a' -stroke none \
  -draw "circle 10.5,13.5 10.5,11.5" -fill '#9cc8f5' -stroke '#24528a' -strokewidth 1 \
  -draw "roundrectangle 6.5,0.5 14.5,5.5 2,2"
# A pale species circle: the buttons' letters "s" and "p" stand over it.
png metabolite.png -size 21x21 xc:none -fill '#fff1c9' -stroke '#d6a640' -strokewidth 1.2 \
  -draw "circle 10.5,10.5 10.5,2"

# --- About window backdrop (300 x 250): a small bio-network in its compartment ---
png about.png -size 300x250 xc:none \
  -fill '#fbfaf2' -stroke '#b07a1a' -strokewidth 2 -draw "roundrectangle 6,30 294,230 22,22" \
  -stroke '#5c7a5c' -strokewidth 2.5 -fill none \
  -draw "line 90,70 214,70" -draw "line 102,190 214,190" -draw "line 150,82 150,132" \
  -draw "line 150,166 150,178" \
  -fill '#5c7a5c' -stroke none \
  -draw "polygon 222,70 208,63 208,77" -draw "polygon 222,190 208,183 208,197" \
  -draw "circle 150,76 150,71" -draw "circle 150,184 150,179" \
  -fill '#9cc8f5' -stroke '#24528a' -strokewidth 2 -draw "roundrectangle 20,52 90,88 12,12" \
  -fill '#ffd77e' -stroke '#8a5a00' -draw "ellipse 252,70 30,19 0,360" \
  -fill '#a9e3a0' -stroke '#2f6a29' -draw "rectangle 112,132 188,166" \
  -fill '#f2abc9' -stroke '#8a2d5a' -draw "polygon 20,172 88,172 102,190 88,208 20,208 34,190" \
  -fill '#ffd77e' -stroke '#8a5a00' -draw "ellipse 252,190 30,19 0,360"

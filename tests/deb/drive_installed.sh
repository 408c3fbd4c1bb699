#!/usr/bin/env bash
# Run by package_install.sh as an ordinary user under Xvfb: starts the installed `sorvane` on a
# folder, waits for its window, and saves a change through its Customize dialog, with the mouse
# and the keys as a user would.
#   drive_installed.sh FOLDER CAPTION EDITOR
set -uo pipefail
folder=$1 caption=$2 editor=$3
log=$HOME/sorvane.log
profile=$HOME/.config/sorvane/sorvy.ini

fail() {
  echo "FAIL: $*" >&2
  echo "--- what the program printed:" >&2
  cat "$log" >&2
  exit 1
}

sorvane "$folder" >"$log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null' EXIT

# poll SECONDS COMMAND...: runs COMMAND every tenth of a second until it succeeds (status 0),
# the program ends (status 2) or SECONDS pass (status 1).
poll() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    kill -0 "$pid" 2>/dev/null || return 2
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}
# wait_for SECONDS WHAT COMMAND...
wait_for() {
  local seconds=$1 what=$2 status=0
  shift 2
  poll "$seconds" "$@" || status=$?
  [ $status -ne 2 ] || fail "the program ended while waiting for $what"
  [ $status -eq 0 ] || fail "no $what within $seconds s"
}
shown() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
gone() { ! shown "$1"; }
saved() { grep -q "^HTMLEditor=$editor" "$profile" 2>/dev/null; }

main_name="^${caption//./\\.}\$"
dialog_name='^Sorvane カスタマイズ$'
wait_for 60 "window \"$caption\"" shown "$main_name"
main=$(xdotool search --onlyvisible --name "$main_name" | head -n 1)

# The Customize button stands in the toolbar at 112, 2 and is 25 pixels square. A click that comes
# before the window takes clicks is tried again; one that comes after the dialog opened does nothing.
opened=false
for try in 1 2 3; do
  xdotool mousemove --window "$main" 124 14 click 1
  status=0
  poll 10 shown "$dialog_name" || status=$?
  [ $status -ne 2 ] || fail "the program ended after a click on カスタマイズ"
  [ $status -ne 0 ] || { opened=true; break; }
done
$opened || fail "a click on カスタマイズ opened no \"Sorvane カスタマイズ\" dialog"
dialog=$(xdotool search --onlyvisible --name "$dialog_name" | head -n 1)
timeout 10 xdotool windowfocus --sync "$dialog" || fail "the Customize dialog did not take the focus within 10 s"

# The dialog opens with the extension list in focus; the HTML editor's box is third in the tab
# order after it (Add, Delete), and Enter presses OK, the default button.
xdotool key --delay 50 Tab Tab Tab
xdotool type --delay 20 "$editor"
xdotool key Return
wait_for 20 "save of the HTML editor in $profile" saved
wait_for 10 "close of the Customize dialog after OK" gone "$dialog_name"
kill -0 "$pid" 2>/dev/null || fail "the program ended after the save"
echo "the installed program saved its Customize dialog to $profile"

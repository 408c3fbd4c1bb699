#!/usr/bin/env bash
# Installs the package that the deb_package test made with apt, starts the installed `sorvane` as an
# ordinary user under Xvfb and saves a Customize change through its window, searches with the
# installed `sorvane-search`, then purges the package and checks what stays. It changes the system, so it runs only as root, as CI runs the
# tests; for anyone else it skips.
#   package_install.sh SOURCE_DIR PACKAGE_DIR
set -euo pipefail
source_dir=$1 package_dir=$2

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || skip "it installs a package for the whole system, so it runs only as root (as CI does)"
state=$(dpkg-query -W -f='${db:Status-Status}' sorvane 2>/dev/null || true)
[ -z "$state" ] || [ "$state" = not-installed ] ||
  skip "this machine already has sorvane ($state); the test would replace and purge it"
for tool in apt-get xvfb-run xauth xdotool setpriv unshare timeout; do
  command -v "$tool" >/dev/null || fail "$tool is missing; ./test.sh installs it (setup/packages.sh)"
done
shopt -s nullglob
debs=("$package_dir"/sorvane_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "found ${#debs[@]} packages in $package_dir, not the one that deb_package makes"
deb=$(realpath "${debs[0]}")
version=$(dpkg-deb -f "$deb" Version)

# An ordinary user with a home of their own for the run, and the folder they open. setpriv, not
# runuser: it starts no session of its own, so the time limit below ends all that the user starts.
user=nobody
as_user=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups)
home=$(mktemp -d /tmp/sorvane-deb-home.XXXXXX)
apt_log=$home.apt.log
saved=$home.saved
cleanup() {
  local left
  left=$(dpkg-query -W -f='${db:Status-Status}' sorvane 2>/dev/null || true)
  if [ -n "$left" ] && [ "$left" != not-installed ]; then
    timeout 120 apt-get purge -y -o DPkg::Lock::Timeout=30 sorvane >/dev/null 2>&1 || true
  fi
  rm -rf "$home" "$apt_log" "$saved"
}
trap cleanup EXIT
apt_get() {
  DEBIAN_FRONTEND=noninteractive timeout 300 apt-get -y -o DPkg::Lock::Timeout=60 "$@" >"$apt_log" 2>&1 ||
    { cat "$apt_log" >&2; fail "apt-get $* failed"; }
}

apt_get install "$deb"
[ "$(dpkg-query -W -f='${db:Status-Status}' sorvane)" = installed ] || fail "apt did not install sorvane"
echo "installed ${deb##*/} with apt"
mapfile -t installed < <(dpkg-query -L sorvane)
[ "$(readlink -f /usr/bin/sorvane)" = /usr/lib/sorvane/sorvane ] || fail "sorvane on PATH leads to $(readlink -f /usr/bin/sorvane)"
"${as_user[@]}" true || fail "cannot run anything as $user"
"${as_user[@]}" test -w /usr/lib/sorvane && fail "$user may write in /usr/lib/sorvane"
"${as_user[@]}" test -w /usr/lib/sorvane/sorvy.ini && fail "$user may write /usr/lib/sorvane/sorvy.ini"

folder="$home/サイト"
mkdir -p "$folder" "$home/tmp"
printf '<html><head><title>表紙</title></head><body><p>こんにちは</p></body></html>\n' >"$folder/index.htm"
cp "$source_dir/tests/deb/drive_installed.sh" "$home/"
chown -R "$user:" "$home"
chmod 700 "$home"
editor=/usr/local/bin/sorvane-test-editor
environment=(HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 TMPDIR="$home/tmp")
# The web engine's sandbox needs user namespaces. Where the machine gives none to the user (some
# containers do not), no user there could start the engine with it, so only then the run goes without.
if ! "${as_user[@]}" unshare --user true 2>/dev/null; then
  echo "no user namespaces for $user here: the web engine runs without its sandbox"
  environment+=(QTWEBENGINE_DISABLE_SANDBOX=1)
fi
timeout -k 5 180 "${as_user[@]}" env -i "${environment[@]}" \
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$home/drive_installed.sh" "$folder" "Sorvane v$version" "$editor" ||
  fail "the installed program, run by $user, did not save its Customize dialog (status $?)"

# The save is the user's, in their configuration folder, and starts from the shipped profile (htm,
# html, txt): the program found its own folder through the link on PATH.
profile="$home/.config/sorvane/sorvy.ini"
[ -f "$profile" ] || fail "there is no $profile"
[ "$(stat -c %U "$profile")" = "$user" ] || fail "$profile belongs to $(stat -c %U "$profile")"
for line in "HTMLEditor=$editor" Ext0=1,htm Ext1=1,html Ext2=1,txt; do
  grep -q "^$line"$'\r'"\$" "$profile" || fail "$profile lacks the line $line:
$(cat "$profile")"
done
# The command on PATH, run by the same user, searches with the types of that profile.
found=$("${as_user[@]}" env -i "${environment[@]}" sorvane-search こんにちは "$folder" 2>&1) ||
  fail "the installed sorvane-search, run by $user, failed: $found"
[ "$found" = "index.htm:1:46: 表紙 こんにちは" ] || fail "the installed sorvane-search found: $found"
verify=$(dpkg --verify sorvane)
[ -z "$verify" ] || fail "the run changed what the package installed: $verify"
[ "$(ls -A /usr/lib/sorvane | tr '\n' ' ')" = "sorvane sorvane-search sorvy.hlp sorvy.ini " ] ||
  fail "the run left files in /usr/lib/sorvane: $(ls -A /usr/lib/sorvane)"
cp "$profile" "$saved"

# Purging, which does all that removing does and more, takes away all that the package put there,
# and no more: the user's files stay, and a folder may stay only while another package holds it.
apt_get purge sorvane
state=$(dpkg-query -W -f='${db:Status-Status}' sorvane 2>/dev/null || true)
[ -z "$state" ] || [ "$state" = not-installed ] || fail "after the purge, dpkg has sorvane as $state"
for path in "${installed[@]}"; do
  [ "$path" = /. ] && continue
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    dpkg-query -S "$path" >/dev/null 2>&1 || fail "the purge left the folder $path, which no package holds"
  elif [ -e "$path" ] || [ -L "$path" ]; then
    fail "the purge left $path"
  fi
done
cmp -s "$profile" "$saved" || fail "purging the package changed or took the user's $profile"
echo "purged: nothing of the package stays, the user's profile does"

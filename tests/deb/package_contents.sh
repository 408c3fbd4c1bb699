#!/usr/bin/env bash
# Makes the Debian package from a build, as package.sh does, and checks what it holds, what it
# depends on, and what lintian and appstreamcli say of it. The package stays in OUT_DIR for the
# install test.
#   package_contents.sh SOURCE_DIR BUILD_DIR OUT_DIR
set -euo pipefail
source_dir=$1 build=$2 out=$3

fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in cpack dpkg-deb dpkg-shlibdeps file lintian appstreamcli man; do
  command -v "$tool" >/dev/null || fail "$tool is missing; ./test.sh installs it (setup/packages.sh)"
done

rm -rf "$out"
mkdir -p "$out"
timeout 300 cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log" >&2; fail "cpack could not make the package"; }
shopt -s nullglob
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "cpack made ${#debs[@]} packages, not one: ${debs[*]}"
deb=${debs[0]}

# The control file: its name, and what it depends on.
field() { dpkg-deb -f "$deb" "$1"; }
arch=$(dpkg --print-architecture)
version=$(field Version)
[ "$(field Package)" = sorvane ] || fail "the package is called $(field Package)"
[ "$(field Architecture)" = "$arch" ] ||
  fail "the package is for $(field Architecture), this machine is $arch"
[ "${deb##*/}" = "sorvane_${version}_${arch}.deb" ] || fail "the file is called ${deb##*/}"
depends=$(field Depends)
echo "Depends: $depends"
# The four that run beside the program, and what dpkg-shlibdeps found it linked against.
for needed in xdg-utils shared-mime-info fonts-ipafont-gothic qt6-translations-l10n \
              libc6 libqt6webenginewidgets6 libqt6widgets6; do
  [[ ", $depends," == *", $needed "* || ", $depends," == *", $needed,"* ]] || fail "Depends lacks $needed"
done
# No maintainer scripts and no conffiles: removing and purging take away just the listed files.
control_members=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort |
                  tr '\n' ' ')
[ "$control_members" = "control md5sums " ] || fail "the control part holds: $control_members"

# Every entry, its mode and owner: only root may write anything it installs.
listing=$(dpkg-deb -c "$deb")
actual=$(awk '$1 !~ /^d/ { print $1, $6 ($7 == "->" ? " -> " $8 : "") }' <<<"$listing" | sort)
metainfo=$(awk '$6 ~ /^\.\/usr\/share\/metainfo\/.*\.metainfo\.xml$/ { print $6 }' <<<"$listing")
expected=$(sort <<EXPECTED
-rwxr-xr-x ./usr/lib/sorvane/sorvane
-rwxr-xr-x ./usr/lib/sorvane/sorvane-search
-rw-r--r-- ./usr/lib/sorvane/sorvy.hlp
-rw-r--r-- ./usr/lib/sorvane/sorvy.ini
lrwxrwxrwx ./usr/bin/sorvane -> ../lib/sorvane/sorvane
-rwxr-xr-x ./usr/bin/sorvane-check
lrwxrwxrwx ./usr/bin/sorvane-search -> ../lib/sorvane/sorvane-search
-rw-r--r-- ./usr/share/applications/sorvane.desktop
-rw-r--r-- ${metainfo:-./usr/share/metainfo/(missing).metainfo.xml}
-rw-r--r-- ./usr/share/man/man1/sorvane.1.gz
-rw-r--r-- ./usr/share/man/ja/man1/sorvane.1.gz
-rw-r--r-- ./usr/share/man/man1/sorvane-check.1.gz
-rw-r--r-- ./usr/share/man/ja/man1/sorvane-check.1.gz
-rw-r--r-- ./usr/share/man/man1/sorvane-search.1.gz
-rw-r--r-- ./usr/share/man/ja/man1/sorvane-search.1.gz
-rw-r--r-- ./usr/share/doc/sorvane/copyright
-rw-r--r-- ./usr/share/doc/sorvane/changelog.gz
$(for size in 16 22 24 32 48 64 128 256; do
  echo "-rw-r--r-- ./usr/share/icons/hicolor/${size}x${size}/apps/sorvane.png"
done)
EXPECTED
)
[ "$actual" = "$expected" ] || fail "the package holds other files than expected:
$(diff <(echo "$expected") <(echo "$actual") || true)"
bad=$(awk '$2 != "root/root" || ($1 ~ /^d/ && $1 != "drwxr-xr-x")' <<<"$listing")
[ -z "$bad" ] || fail "entries not root's alone, or folders others may write:
$bad"

# What the files say.
root="$out/root"
dpkg-deb -x "$deb" "$root"
for name in sorvy.ini sorvy.hlp; do
  cmp -s "$root/usr/lib/sorvane/$name" "$source_dir/resources/$name" ||
    fail "the shipped $name is not resources/$name"
done
for program in "$root/usr/lib/sorvane/sorvane" "$root/usr/lib/sorvane/sorvane-search" "$root/usr/bin/sorvane-check"; do
  file "$program" | grep -q 'ELF.*, stripped' || fail "${program#$root} is not a stripped ELF file: $(file -b "$program")"
done
# The site check answers on a terminal, from the package as it is.
"$root/usr/bin/sorvane-check" --help | grep -q '^Usage: sorvane-check' || fail "sorvane-check --help says no usage"
# The command searches with the file types of the profile beside it, without a display.
notes="$out/notes"
mkdir -p "$notes"
printf 'Memo: \xe4\xbc\x9a\xe8\xad\xb0\n' >"$notes/a.txt"
printf '\x89\xef\x8b\x63\n' >"$notes/b.htm"
printf 'x\n' >"$notes/c.md"
found=$(env -u DISPLAY "$root/usr/lib/sorvane/sorvane-search" 会議 "$notes" 2>&1) ||
  fail "the packaged sorvane-search failed: $found"
[ "$found" = "a.txt:1:7: Memo: 会議
b.htm:1:1: 会議" ] || fail "the packaged sorvane-search found: $found"
for size in 16 22 24 32 48 64 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/sorvane.png"
  file "$png" | grep -q "PNG image data, $size x $size," || fail "the ${size}x${size} icon is $(file -b "$png")"
done
desktop="$root/usr/share/applications/sorvane.desktop"
grep -qx 'Exec="/usr/bin/sorvane" %f' "$desktop" ||
  fail "the menu entry starts something else: $(grep '^Exec=' "$desktop")"
grep -qx 'Icon=sorvane' "$desktop" || fail "the menu entry's icon is not the theme's sorvane"

# AppStream: valid offline, named as the file is, and pointing at the menu entry and the command.
appstream="$root${metainfo#.}"
appstreamcli validate --no-net "$appstream" || fail "appstreamcli does not accept ${metainfo#.}"
id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$appstream")
[ "${metainfo##*/}" = "$id.metainfo.xml" ] || fail "the metainfo file ${metainfo##*/} holds the id $id"
grep -q '<launchable type="desktop-id">sorvane.desktop</launchable>' "$appstream" ||
  fail "the metainfo does not launch sorvane.desktop"
for command in sorvane sorvane-check sorvane-search; do
  grep -q "<binary>$command</binary>" "$appstream" || fail "the metainfo does not name the command $command"
done

# The Japanese manual page names every key that the help names.
page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$root/usr/share/man/ja/man1/sorvane.1.gz" 2>/dev/null)
keys=$(sed -n '/name="keys"/,/<h2/p' "$source_dir/resources/sorvy.hlp" | grep -o '<dt>[^<]*</dt>' |
       sed 's/<[^>]*>//g; s/／/\n/g')
[ -n "$keys" ] || fail "found no keys in the help's キー操作 section"
while IFS= read -r key; do
  [[ "$page" == *"$key"* ]] || fail "the Japanese manual page does not name the key $key"
done <<<"$keys"
for place in '/usr/lib/sorvane/sorvy.ini' '~/.config/sorvane/sorvy.ini' '$XDG_CONFIG_HOME/sorvane/sorvy.ini'; do
  [[ "$page" == *"$place"* ]] || fail "the Japanese manual page does not name $place"
done
# Both manual pages of the site check name its kinds and its exit status; each manual page of the
# search says what it prints and how it ends, and each of the viewer's points to both commands.
for lang in '' ja/; do
  check_page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$root/usr/share/man/${lang}man1/sorvane-check.1.gz" 2>/dev/null)
  for kind in missing-file missing-anchor letter-case backslash local-path outside-site name charset \
              charset-mismatch orphan unreadable; do
    [[ "$check_page" == *"$kind"* ]] || fail "the ${lang:-English }manual page of sorvane-check does not name $kind"
  done
  command_page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$root/usr/share/man/${lang}man1/sorvane-search.1.gz" 2>/dev/null)
  for text in '--ignore-case' '--width' '--help' 'sorvy.ini'; do
    [[ "$command_page" == *"$text"* ]] || fail "the ${lang:-English }manual page of sorvane-search does not name $text"
  done
  viewer_page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$root/usr/share/man/${lang}man1/sorvane.1.gz" 2>/dev/null)
  [[ "$viewer_page" == *"sorvane-search(1)"* ]] || fail "the ${lang:-English }manual page of sorvane does not point to sorvane-search"
done

# The English manual pages read whole on a terminal without Japanese: no character of theirs is lost
# under the C locale, and troff has nothing to warn of.
for page in sorvane sorvane-check sorvane-search; do
  file="$root/usr/share/man/man1/$page.1.gz"
  zcat "$file" | LC_ALL=C grep -q '[^[:print:][:space:]]' && fail "the English manual page of $page holds characters a C locale cannot show"
  warnings=$(LC_ALL=C man --warnings -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "troff warns on the English manual page of $page: $warnings"
done

# lintian's verdict: no error and no warning; what it only notes is shown.
echo "lintian $(lintian --version | sed 's/^Lintian v//'):"
status=0
LC_ALL=C.UTF-8 timeout 300 lintian --fail-on error,warning --display-info --display-experimental --pedantic \
  "$deb" >"$out/lintian.txt" 2>&1 || status=$?
grep -v '^running with root privileges is not recommended!$' "$out/lintian.txt" || echo "(nothing to report)"
[ "$status" -eq 0 ] || fail "lintian reports errors or warnings (status $status)"
echo "$(du -k "$deb" | cut -f1) KiB, installed $(field Installed-Size) KiB: ${deb##*/}"

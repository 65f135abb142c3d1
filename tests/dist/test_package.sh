#!/usr/bin/env bash
# Builds the .deb from this build tree, checks what it holds and that the
# desktop files validate, then runs the packaged command-line tool.
# usage: test_package.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/norvane-service_*.deb)
echo "package: $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
for path in /usr/bin/norvane-service /usr/bin/norvane-cli /usr/bin/norvane-ftp \
            /usr/share/applications/pl.norvane.service.desktop \
            /usr/share/metainfo/pl.norvane.service.metainfo.xml \
            /usr/share/icons/hicolor/48x48/apps/pl.norvane.service.png \
            /usr/share/icons/hicolor/64x64/apps/pl.norvane.service.png \
            /usr/share/icons/hicolor/128x128/apps/pl.norvane.service.png \
            /usr/share/man/man1/norvane-cli.1.gz /usr/share/man/man1/norvane-ftp.1.gz \
            /usr/share/bash-completion/completions/norvane-cli \
            /usr/share/doc/norvane-service/guide/pl/index.html /usr/share/doc/norvane-service/guide/en/index.html \
            /usr/share/doc/norvane-service/guide/pl/topics/firewall-notice.html \
            /usr/share/doc/norvane-service/guide/en/topics/firewall-notice.html; do
  grep -qx "$path" "$work/contents" || fail "$path missing from the package"
done
# Nothing of the developers' tools or tests ships.
! grep -E 'exchange-sim|screenshots|norvane-icons|/test_|bench_' "$work/contents" || fail "developer files in the package"

depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6widgets6 libqt6multimedia6 libsndfile1 libcurl4 sox libsox-fmt-mp3; do
  [[ $depends == *"$dep"* ]] || fail "Depends lacks $dep: $depends"
done

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/pl.norvane.service.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/pl.norvane.service.metainfo.xml" || fail "metainfo"
zcat "$work/root/usr/share/man/man1/norvane-cli.1.gz" | grep -q '^\.TH NORVANE-CLI 1' || fail "man page"
bash -n "$work/root/usr/share/bash-completion/completions/norvane-cli" || fail "completion script"

# The packaged tool runs and finds no settings in an empty home.
export XDG_CONFIG_HOME=$work/home XDG_CONFIG_DIRS=$work/etc
help=$("$work/root/usr/bin/norvane-cli" --help)
[[ $help == *"Usage: norvane-cli"* ]] || fail "norvane-cli --help: $help"
[[ $help == *"no settings file found"* ]] || fail "settings line: $help"
# --help names the guide where the package put it, in the help's language.
guide=$(sed -n 's/^Guide: //p' <<<"$help")
[[ $guide == "$work/root/usr/share/doc/norvane-service/guide/en/index.html" ]] || fail "guide line: $help"
# Each language's pictures came along.
for lang in pl en; do
  for picture in $(grep -o 'src="pictures/[^"]*"' "$work/root/usr/share/doc/norvane-service/guide/$lang/index.html" \
                   | sed 's/^src="//; s/"$//'); do
    [[ -f $work/root/usr/share/doc/norvane-service/guide/$lang/$picture ]] || fail "$lang guide: $picture missing"
  done
done
mkdir -p "$work/home/norvane"
printf '[Net]\r\nDiscoveryPort=30304\r\n' >"$work/home/norvane/norvane-service.INI"
help=$("$work/root/usr/bin/norvane-cli" --help)
[[ $help == *"Settings: $work/home/norvane/norvane-service.INI"* ]] || fail "user settings not found: $help"
ftp=$work/root/usr/bin/norvane-ftp
out=$(LC_ALL=C LANGUAGE=en "$ftp" --help)
[[ $out == "Usage: norvane-ftp "* ]] || fail "norvane-ftp --help: $out"

# One language at a time: Polish under a Polish locale, English otherwise.
# LANGUAGE chooses it without a generated glibc locale (Qt reads it first).
cli=$work/root/usr/bin/norvane-cli
out=$(LC_ALL=C LANGUAGE=pl "$cli" discover --help)
[[ $out == "Sposób użycia: "*"norvane-cli discover [opcje]"* ]] || fail "Polish discover --help: $out"
out=$(LC_ALL=C LANGUAGE=pl "$cli" --help)
[[ $out == *"Przewodnik: $work/root/usr/share/doc/norvane-service/guide/pl/index.html"* ]] || fail "Polish guide line: $out"
for lang in en de; do
  out=$(LC_ALL=C LANGUAGE=$lang "$cli" discover --help)
  [[ $out == "Usage: "*"norvane-cli discover [options]"* ]] || fail "LANGUAGE=$lang discover --help: $out"
  [[ $out != *"użycia"* ]] || fail "Polish under LANGUAGE=$lang: $out"
done
# One failure and one table header in each language. Discovery asks only a
# loopback port where nothing answers: the header comes with no rows.
printf '[Net]\nDiscoveryAddress=127.0.0.1\nDiscoveryPort=9\n' >"$work/loopback.INI"
check_language() { # LANGUAGE, expected failure, expected header start
  local err out
  err=$(LC_ALL=C LANGUAGE=$1 "$cli" restart 1.2.3 2>&1 >/dev/null) && fail "restart 1.2.3 succeeded"
  [[ $err == "norvane-cli: $2: 1.2.3" ]] || fail "LANGUAGE=$1 failure: $err"
  out=$(LC_ALL=C LANGUAGE=$1 "$cli" --settings "$work/loopback.INI" discover --wait 200 2>/dev/null)
  [[ $out == "$3"* ]] || fail "LANGUAGE=$1 discover header: $out"
}
check_language pl "to nie jest adres IPv4 w zapisie kropkowym" "L.p.  Nazwa centrali"
check_language en "not a dotted IPv4 address" " No.  Exchange name"
check_language de "not a dotted IPv4 address" " No.  Exchange name"
# The FTP client speaks the same language; its failure line keeps its prefix
# and exit status.
out=$(LC_ALL=C LANGUAGE=pl "$ftp" --help)
[[ $out == "Sposób użycia: norvane-ftp "* ]] || fail "Polish norvane-ftp --help: $out"
for lang in pl en; do
  status=0
  err=$(LC_ALL=C LANGUAGE=$lang "$ftp" -x 2>&1 >/dev/null) || status=$?
  expected="norvane-ftp: unknown option -x (see --help)"
  [[ $lang == pl ]] && expected="norvane-ftp: nieznana opcja -x (zobacz --help)"
  [[ $status == 2 && $err == "$expected" ]] || fail "LANGUAGE=$lang norvane-ftp -x: $status $err"
done

echo "package checks passed"

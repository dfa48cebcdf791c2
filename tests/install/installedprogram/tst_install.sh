#!/usr/bin/env bash
# Installs the build into a temporary prefix with `cmake --install`, checks
# the launcher and the icons, then starts the program as the desktop would,
# from the launcher's Exec line, and waits until its window is up and its
# web engine loaded. Everything of the program it maps must come from the
# prefix, none of it from the build tree. SIGTERM then ends it through its
# own exit.
#
#   tst_install.sh CMAKE BUILD_DIR
set -uo pipefail

cmake_command="$1"
build="$(cd "$2" && pwd -P)"
work="$(mktemp -d)"
player=""
cleanup() {
  if [ -n "$player" ] && kill -0 "$player" 2>/dev/null; then
    kill -9 "$player" 2>/dev/null
    wait "$player" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  if [ -f "$work/player.log" ]; then
    echo "--- program output" >&2
    cat "$work/player.log" >&2
  fi
  exit 1
}

prefix="$work/prefix"
"$cmake_command" --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 \
  || { cat "$work/install.log" >&2; fail "cmake --install"; }
prefix="$(cd "$prefix" && pwd -P)"
libdir="$prefix/lib/sonviplayer"
for file in bin/sonviplayer lib/sonviplayer/libsonvi_core.so lib/sonviplayer/libsonvi_webengine.so \
            share/applications/sonviplayer.desktop; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
done
ls "$libdir"/libsonvi_communite.so* > /dev/null 2>&1 || fail "libsonvi_communite is not installed"

# The launcher is one the desktop accepts, and its icon is there.
desktop="$prefix/share/applications/sonviplayer.desktop"
command -v desktop-file-validate > /dev/null || fail "desktop-file-validate is missing: run scripts/install-deps --tests"
desktop-file-validate "$desktop" || fail "desktop-file-validate refused the launcher"
icon="$(sed -n 's/^Icon=//p' "$desktop")"
for size in 16 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  [ -f "$png" ] || fail "no ${size}x${size} icon $icon.png"
  # A PNG whose header says size x size.
  header="$(od -An -tx1 -N24 "$png" | tr -d ' \n')"
  [ "${header:0:16}" = "89504e470d0a1a0a" ] || fail "$png is not a PNG"
  [ $((16#${header:32:8})) -eq "$size" ] && [ $((16#${header:40:8})) -eq "$size" ] \
    || fail "$png is not ${size}x${size}"
done

# The program finds its libraries from where it is, not from the build tree.
runpath="$(LC_ALL=C readelf -d "$prefix/bin/sonviplayer" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')"
[ "$runpath" = '$ORIGIN/../lib/sonviplayer' ] || fail "RUNPATH is '$runpath'"

# Started as the desktop starts it: the Exec line, without its field codes,
# found on PATH.
exec_line="$(sed -n 's/^Exec=//p' "$desktop" | sed 's/ *%[a-zA-Z]//g')"
[ -n "$exec_line" ] || fail "the launcher has no Exec line"
home="$work/home"
mkdir -p "$home"
(
  cd "$home" || exit 1
  export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
  # Nothing listens there: the program starts offline.
  export SONVI_SERVICE_BASE=http://127.0.0.1:9
  export PATH="$prefix/bin:$PATH"
  exec $exec_line
) > "$work/player.log" 2>&1 &
player=$!

module="$libdir/libsonvi_webengine.so"
for _ in $(seq 1200); do
  grep -q "MainWidget: shown" "$work/player.log" && grep -qF "WebView: web engine loaded from $module" "$work/player.log" \
    && break
  kill -0 "$player" 2>/dev/null || fail "the program ended before its window was up"
  sleep 0.1
done
grep -q "MainWidget: shown" "$work/player.log" || fail "the window did not come up"
grep -qF "WebView: web engine loaded from $module" "$work/player.log" || fail "the web engine was not loaded from $module"

# Every file of the program mapped into it is the installed one.
maps="$(cat "/proc/$player/maps")" || fail "cannot read the program's maps"
for library in libsonvi_core.so libsonvi_communite.so libsonvi_webengine.so; do
  grep -qF "$libdir/$library" <<< "$maps" || fail "$library is not mapped from $libdir"
done
if grep -F "$build/" <<< "$maps" >&2; then
  fail "the installed program maps files of the build tree"
fi

kill -TERM "$player"
wait "$player"
status=$?
player=""
[ "$status" -eq 0 ] || fail "the program left with status $status after SIGTERM"
echo "PASS: installed into $prefix, started from its launcher, left cleanly"

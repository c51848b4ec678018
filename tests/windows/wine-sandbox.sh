# Sourced by the Windows checks: finds Wine and runs it in a throw-away prefix and home, so neither
# the user's Wine set-up nor their files are touched. Callers define fail() first.
#   find_wine; enter_wine_sandbox; boot_wine_prefix
# The sandbox (prefix, home, anything kept in $sandbox) is removed when the script exits.

find_wine() {
  # Debian's wine64 package keeps its binary off PATH.
  wine=$(command -v wine64 || true)
  [ -n "$wine" ] || wine=/usr/lib/wine/wine64
  [ -x "$wine" ] || fail "wine64 not found (bash scripts/install-deps installs wine64)"
  wineserver=$(dirname "$(readlink -f "$wine")")/wineserver
  [ -x "$wineserver" ] || wineserver=$(command -v wineserver || true)
  [ -n "$wineserver" ] || fail "wineserver not found next to $wine"
}

sandbox_cleanups=()
run_sandbox_cleanups() {
  local i
  for ((i = ${#sandbox_cleanups[@]} - 1; i >= 0; i--)); do eval "${sandbox_cleanups[i]}" || true; done
}

enter_wine_sandbox() {
  sandbox=$(mktemp -d)
  export WINEPREFIX="$sandbox/prefix" HOME="$sandbox/home" XDG_CONFIG_HOME="$sandbox/home/.config" \
    XDG_DATA_HOME="$sandbox/home/.local/share" XDG_CACHE_HOME="$sandbox/home/.cache"
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$HOME"
  sandbox_cleanups+=('rm -rf "$sandbox"' '"$wineserver" -w >/dev/null 2>&1' '"$wineserver" -k >/dev/null 2>&1')
  trap run_sandbox_cleanups EXIT
}

boot_wine_prefix() {
  # The first start creates the prefix, which takes a while. On a loaded machine Wine 8's first
  # start now and then ends with exit 1 and nothing made; a second one from an empty prefix, after
  # its wineserver has gone, does not. What the failed start printed stays in the log.
  local started=$SECONDS status=0
  timeout 300 "$wine" wineboot --init >"$sandbox/wineboot.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$(basename "$0"): Wine's first start ended with exit $status; starting it again" >&2
    tail -n 20 "$sandbox/wineboot.log" >&2
    "$wineserver" -k >/dev/null 2>&1 || true
    "$wineserver" -w >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    status=0
    timeout 300 "$wine" wineboot --init >>"$sandbox/wineboot.log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || fail "Wine could not start (wineboot exit $status)"
  fi
  echo "$(basename "$0"): Wine prefix ready after $((SECONDS - started)) s"
}

# Sourced by check-installers: runs the installers and uninstallers in the Wine prefix and checks
# what they leave: the program folder, the Programs and Features entries, the Start-menu shortcut
# and the token store. Needs wine, sandbox, screens, WINEPREFIX, fail() and wait_for() from the
# caller.

# run_installer <expected exit code> <program> [arguments]: runs an installer or uninstaller and
# waits for it. NSIS reads /D= and _?= to the end of the command line, unquoted, so a folder with
# spaces is given as several arguments.
run_installer() {
  local expected=$1 status=0
  shift
  timeout 300 "$wine" "$@" >"$sandbox/installer.log" 2>&1 || status=$?
  [ "$status" = "$expected" ] || fail "$(basename "$1") ${*:2} ended with exit $status, not $expected"
}

# run_msiexec <expected exit code> </i or /x> <package.msi>: msiexec silently, on the package as
# Wine's Z: drive shows it. Wine hands Linux only the low byte of the exit code (1603 is 67).
run_msiexec() {
  local expected=$1 action=$2 package=$3 status=0
  timeout 300 "$wine" msiexec "$action" "Z:${package//\//\\}" /qn >"$sandbox/msiexec.log" 2>&1 || status=$?
  [ "$status" = $((expected % 256)) ] || fail "msiexec $action $(basename "$package") /qn ended with exit $status, not $expected"
}

# The visible window titled exactly so, or nothing.
titled_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }

# installer_page_shown <name> <title> <installer>: starts the installer with its pages, waits for
# its window with that title, keeps a picture of it as windows-installers-<name>.png and stops it
# before anything is installed.
installer_page_shown() {
  local name=$1 title=$2 pid window=""
  shift 2
  "$wine" "$@" >"$sandbox/installer.log" 2>&1 &
  pid=$!
  page_open() { window=$(titled_window "$title"); [ -n "$window" ]; }
  wait_for 60 page_open || fail "$(basename "$1") showed no window titled '$title'"
  sleep 1 # the first paint
  import -window "$window" "$screens/windows-installers-$name.png"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  page_closed() { [ -z "$(titled_window "$title")" ]; }
  wait_for 30 page_closed || fail "the window '$title' stayed after its installer was stopped"
}

# refusal_shown <name> <title> <expected exit code> <program> [arguments]: runs an installer with
# its user interface, waits for the message it shows in a window with that title, keeps a picture of
# it as windows-installers-<name>.png, answers it with Enter and expects the exit code.
refusal_shown() {
  local name=$1 title=$2 expected=$3 pid status=0 window=""
  shift 3
  timeout 300 "$wine" "$@" >"$sandbox/installer.log" 2>&1 &
  pid=$!
  message_open() { window=$(titled_window "$title"); [ -n "$window" ]; }
  wait_for 60 message_open || fail "$(basename "$1") ${*:2} showed no message titled '$title'"
  sleep 1 # the first paint
  import -window "$window" "$screens/windows-installers-$name.png"
  xdotool key --window "$window" Return
  wait "$pid" || status=$?
  [ "$status" = $((expected % 256)) ] || fail "$(basename "$1") ${*:2} ended with exit $status, not $expected"
}

# run_uninstaller <folder>: the silent NSIS uninstaller as Programs and Features starts it. It
# copies itself away and returns at once, so the removal is waited for.
run_uninstaller() {
  local folder=$1
  run_installer 0 "$folder/Uninstall.exe" /S
  folder_gone() { [ ! -e "$folder" ]; }
  wait_for 60 folder_gone || fail "the uninstaller left $folder: $(cd "$folder" && find . | head -n 5 | tr '\n' ' ')"
}

# The Programs and Features entries named UloVant, one a line: key|DisplayVersion|UninstallString.
uninstall_entries() {
  "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
    awk -F '    ' '
      function entry() { if (name == "UloVant") print key "|" version "|" uninstall }
      /^HKEY_/ { entry(); key = $0; name = version = uninstall = ""; next }
      $2 == "DisplayName" { name = $4 }
      $2 == "DisplayVersion" { version = $4 }
      $2 == "UninstallString" { uninstall = $4 }
      END { entry() }'
}

# Every Start-menu shortcut.
shortcuts() { find "$WINEPREFIX/drive_c" -ipath '*/Start Menu/*' -iname '*.lnk'; }

# entry_value <key> <value name>: a value of a Programs and Features entry, as reg prints it.
entry_value() {
  "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -F '    ' -v name="$2" '$2 == name { print $4 }'
}

# %APPDATA%\UloVant\store.dat, or nothing.
token_store() { find "$WINEPREFIX/drive_c/users" -ipath '*/AppData/Roaming/UloVant/store.dat' | head -n 1; }

# Each file of a folder with its SHA-256, the NSIS uninstaller left out.
manifest() { (cd "$1" && find . -type f ! -path ./Uninstall.exe -print0 | sort -z | xargs -0 sha256sum); }

# expect_installed <folder> <unpacked zip of the version> <version> <folder as Windows names it> [msi]:
# the folder holds exactly that version's files (and, from NSIS, its uninstaller), there is one
# Programs and Features entry, of that version (from NSIS with its silent uninstall command and the
# folder's size), and one Start-menu shortcut, UloVant, pointing into the folder.
expect_installed() {
  local folder=$1 tree=$2 version=$3 folder_windows=$4 kind=${5:-nsis} entries shortcut
  [ -d "$folder" ] || fail "nothing installed in $folder_windows"
  if ! diff <(manifest "$tree") <(manifest "$folder") >"$sandbox/manifest.diff"; then
    fail "$folder_windows does not hold exactly the files of $version: $(grep '^[<>]' "$sandbox/manifest.diff" | head -n 6 | tr '\n' ' ')"
  fi
  entries=$(uninstall_entries)
  [ "$(grep -c . <<<"$entries")" = 1 ] || fail "not one Programs and Features entry for UloVant but: ${entries:-none}"
  [ "$(cut -d'|' -f2 <<<"$entries")" = "$version" ] || fail "the Programs and Features entry is not of $version: $entries"
  if [ "$kind" = msi ]; then
    [[ $(cut -d'|' -f3 <<<"$entries") == *"MsiExec.exe /X{"* ]] || fail "the MSI's entry does not uninstall through msiexec: $entries"
    [ ! -e "$folder/Uninstall.exe" ] || fail "the MSI left an Uninstall.exe in $folder_windows"
  else
    [ "$(cut -d'|' -f3 <<<"$entries")" = "\"$folder_windows\\Uninstall.exe\"" ] ||
      fail "the entry does not uninstall from $folder_windows: $entries"
    [ -f "$folder/Uninstall.exe" ] || fail "no Uninstall.exe in $folder_windows"
    local key size_kib folder_kib
    key=$(cut -d'|' -f1 <<<"$entries")
    [ "$(entry_value "$key" QuietUninstallString)" = "\"$folder_windows\\Uninstall.exe\" /S" ] ||
      fail "the entry's QuietUninstallString is not the silent uninstaller of $folder_windows: $(entry_value "$key" QuietUninstallString)"
    size_kib=$(entry_value "$key" EstimatedSize)
    [[ $size_kib =~ ^0x[0-9a-fA-F]+$ ]] || fail "the entry has no EstimatedSize: ${size_kib:-none}"
    folder_kib=$(du -sk --apparent-size "$folder" | cut -f1)
    [ $((size_kib * 100)) -ge $((folder_kib * 95)) ] && [ $((size_kib * 100)) -le $((folder_kib * 105)) ] ||
      fail "the entry's EstimatedSize, $((size_kib)) KiB, is not the folder's $folder_kib KiB"
  fi
  shortcut=$(shortcuts)
  [ "$(grep -c . <<<"$shortcut")" = 1 ] && [ "$(basename "$shortcut")" = UloVant.lnk ] ||
    fail "not one Start-menu shortcut, UloVant, but: ${shortcut:-none}"
  # The target's path, as the shortcut keeps it in one byte or two byte characters; "\.\" is the same folder.
  { strings -a "$shortcut"; strings -a -e l "$shortcut"; } | sed 's/\\\.\\/\\/g' | grep -qixF "$folder_windows\\ulovant.exe" ||
    fail "the Start-menu shortcut does not start $folder_windows\\ulovant.exe"
}

# expect_removed <folder>: no program folder, no entry, no shortcut, no key left by the installer;
# the user's token store is not looked at here.
expect_removed() {
  local folder=$1 entries shortcut
  [ ! -e "$folder" ] || fail "$folder is still there"
  entries=$(uninstall_entries)
  [ -z "$entries" ] || fail "a Programs and Features entry is left: $entries"
  shortcut=$(shortcuts)
  [ -z "$shortcut" ] || fail "a Start-menu shortcut is left: $shortcut"
  ! "$wine" reg query 'HKLM\Software\UloVant' >/dev/null 2>&1 || fail "HKLM\\Software\\UloVant is left in the registry"
}

# Sourced by check-installers: starts an installed ulovant.exe under Wine, logs in with the
# keyboard alone (the e-mail box has the focus when the window opens, so no coordinate depends on
# the window's size), and stops it. Needs wine, sandbox, screens, fail(), wait_for() and the demo
# backend's request log in $sandbox/backend.log.

window_id() { xdotool search --onlyvisible --class 'ulovant' 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_id)" ]; }
has_no_window() { [ -z "$(window_id)" ]; }

# start_client <program folder>
start_client() {
  (cd "$1" && exec "$wine" ./ulovant.exe >"$sandbox/client.log" 2>&1) &
  client=$!
  wait_for 120 has_window || fail "$1/ulovant.exe opened no window"
  sleep 2 # the first paint
}

client_running() { kill -0 "$client" 2>/dev/null && has_window; }

stop_client() {
  kill "$client" 2>/dev/null || true
  wait "$client" 2>/dev/null || true
  wait_for 30 has_no_window || fail "the client's window stayed after it was stopped"
}

backend_count() { grep -c -- "$1" "$sandbox/backend.log" || true; }

# The demo login; then the backend must see the login and the location list asked for with the token.
log_in() {
  local logins lists
  logins=$(backend_count 'request: PUT /Login ')
  lists=$(backend_count 'request: POST /Location/list bearer=valid')
  xdotool type --delay 30 'gestor@ulovant.com.br'
  xdotool key Tab
  xdotool type --delay 30 'ulovant123'
  xdotool key Tab Tab space # past the button that shows the password, to "Login"
  login_seen() { [ "$(backend_count 'request: PUT /Login ')" -gt "$logins" ]; }
  list_seen() { [ "$(backend_count 'request: POST /Location/list bearer=valid')" -gt "$lists" ]; }
  wait_for 30 login_seen || fail "the backend received no login"
  wait_for 30 list_seen || fail "the backend received no location-list request carrying the token"
  sleep 1 # the list on screen
}

# shot <name>: the client's window, kept in the screenshot folder, checked not to be blank.
shot() {
  local file=$screens/windows-installers-$1.png deviation
  import -window "$(window_id)" "$file"
  deviation=$(convert "$file" -colorspace Gray -format '%[fx:standard_deviation]' info:)
  awk -v d="$deviation" 'BEGIN { exit !(d > 0.05) }' || fail "the window looks blank in $file (deviation $deviation)"
}

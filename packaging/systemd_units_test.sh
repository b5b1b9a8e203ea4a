#!/usr/bin/env bash
# Checks the systemd units in a directory without starting systemd:
#   systemd_units_test.sh verify UNIT_DIR [MANPATH]
#     systemd-analyze verify on the instances hourgate@bbs-ra.service and .timer; it fails
#     on any finding, and checks the manual page that Documentation= names when MANPATH is
#     given.
#   systemd_units_test.sh exec_start UNIT_DIR
#     runs the service's ExecStart line with its Environment= as systemd would for the
#     instance of a scratch board, as an ordinary user when run as root (from a copy of the
#     program that user can reach), and checks one acting run, its plain output and its
#     exit status, then the failure of a missing board.
#   systemd_units_test.sh security UNIT_DIR
#     systemd-analyze security rates the service offline; it fails above 3.0 (EXPOSED is 7.7).
#   systemd_units_test.sh capabilities UNIT_DIR
#     runs the service's command as root with no capability but those its bounding set keeps,
#     as systemd starts it, on a board inside its owner's 0700 home, which root can reach only
#     through CAP_DAC_READ_SEARCH: the run must work as the owner. Needs root and setpriv; exits
#     77 (skipped) without them.
set -euo pipefail
mode="$1" units="$2"
service="$units/hourgate@.service"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "systemd_units_test: $*" >&2; exit 1; }

verify() {
  local man=(--man=no)
  [ $# -gt 0 ] && man=(--man=yes) && export MANPATH="$1"
  SYSTEMD_UNIT_PATH="$units:" systemd-analyze "${man[@]}" verify \
    hourgate@bbs-ra.service hourgate@bbs-ra.timer >"$work/verify" 2>&1 ||
    { cat "$work/verify"; fail "systemd-analyze verify failed"; }
  [ ! -s "$work/verify" ] || { cat "$work/verify"; fail "systemd-analyze verify found faults"; }
}

# The value of the first "key=" line of the service.
unit_value() { sed -n "s/^$1=//p" "$service" | head -n 1; }

# Replaces the specifiers of the instance of directory $1 in every later argument, as
# systemd does: %f is the unescaped path of the instance, %% a percent sign.
substitute() {
  local path word
  path="$(systemd-escape --unescape --path "$(systemd-escape --path "$1")")"
  shift
  for word in "$@"; do
    word="${word//%f/$path}"
    printf '%s\n' "${word//%%/%}"
  done
}

# Runs the unit's command for the board in $1 with standard input from /dev/null and no
# environment but the unit's own, under the command given after $1 (none: as uid/gid 65534
# when run as root, else as the caller). Output in $work/out and $work/err, the exit status
# in $status.
run_unit() {
  local -a words command environment user=("${@:2}")
  mapfile -t words < <(xargs -n 1 <<<"$(unit_value ExecStart)")
  mapfile -t command < <(substitute "$1" "${words[@]}")
  mapfile -t words < <(xargs -n 1 <<<"$(unit_value Environment)")
  mapfile -t environment < <(substitute "$1" "${words[@]}")
  if [ "$(id -u)" -eq 0 ]; then
    [ $# -gt 1 ] || user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    # The build tree may lie where neither that user nor root without its capabilities can
    # reach it (a clone in root's home).
    cp "${command[0]}" "$work/hourgate" && chmod 755 "$work/hourgate"
    command[0]="$work/hourgate"
  fi
  status=0
  "${user[@]}" env -i "${environment[@]}" "${command[@]}" </dev/null >"$work/out" 2>"$work/err" ||
    status=$?
}

# A board in $1 that a run in this hour acts on: a weekly board, range 1, last changed today
# 12 hours away from now, so that with no calls counted the run adds all 48 minutes.
make_board() {
  local hour=$((($(date +%-H) + 12) % 24))
  mkdir -p "$1"
  printf ' %s \r\n' 1 1 0 0 "$(date +%-m)" "$(date +%-d)" "$hour" 0 >"$1/HOURGATE.CTL"
  printf '10 30 100 200 400 800 1600\r\n' >"$1/LIMITS.OLD"
}

# Whether the board in $1 holds the LIMITS.CTL of the acting run.
acted_on() { printf '10  78 100 200 400 800 1600 \r\n' | cmp -s - "$1/LIMITS.CTL"; }

exec_start() {
  [ "$(unit_value Environment)" = '"RA=%f/"' ] || fail "the service does not set RA to %f/"
  chmod 755 "$work"
  local board="$work/bbs/ra"
  make_board "$board"
  [ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$work/bbs"

  run_unit "$board"
  [ "$status" -eq 0 ] || { cat "$work/out" "$work/err"; fail "the acting run ended with $status"; }
  acted_on "$board" || { od -c "$board/LIMITS.CTL"; fail "LIMITS.CTL is not the acting run's"; }
  grep -q "FROM: 30" "$work/out" && grep -q "TO: 78" "$work/out" ||
    { cat "$work/out"; fail "the report is not on standard output"; }
  [ -s "$board/HOURGATE.TXT" ] || fail "no HOURGATE.TXT"
  ! grep -q $'\e' "$work/out" || fail "the output holds terminal codes"
  [ ! -s "$work/err" ] || { cat "$work/err"; fail "the acting run wrote to standard error"; }

  run_unit "$work/bbs/missing"
  [ "$status" -eq 1 ] || { cat "$work/out" "$work/err"; fail "a missing board ended with $status, not 1"; }
  [ -s "$work/out" ] || fail "a missing board gave no message"
  ! grep -q $'\e' "$work/out" || fail "the failure's output holds terminal codes"
}

security() {
  systemd-analyze security --offline=yes --threshold=30 "$service" >"$work/security" 2>&1 ||
    { cat "$work/security"; fail "systemd-analyze security rates the service above 3.0"; }
  grep -q "Overall exposure level" "$work/security" || { cat "$work/security"; fail "no rating"; }
}

capabilities() {
  [ "$(id -u)" -eq 0 ] || { echo "skipped: only root can start a run with a bounding set"; exit 77; }
  command -v setpriv >/dev/null || { echo "skipped: setpriv is missing"; exit 77; }
  local keep setpriv home="$work/home" board="$work/home/bbs/ra"
  keep="$(unit_value CapabilityBoundingSet)"
  [ "$keep" = "CAP_SETUID CAP_SETGID CAP_DAC_READ_SEARCH" ] ||
    fail "the service keeps '$keep', not the capabilities this test starts it with"
  # As systemd starts a root service: no inherited capabilities, the effective and permitted
  # sets those of the bounding set (SETGID 6, SETUID 7, DAC_READ_SEARCH 2), no new privileges.
  setpriv=(setpriv --no-new-privs --inh-caps=-all --bounding-set=-all,+setuid,+setgid,+dac_read_search)
  "${setpriv[@]}" grep -qx $'CapEff:\t00000000000000c4' /proc/self/status ||
    fail "setpriv does not start a run with those capabilities alone"
  chmod 755 "$work"
  make_board "$board"
  chown -R 65534:65534 "$home" && chmod 700 "$home"

  # Without CAP_DAC_READ_SEARCH root cannot reach into the home: the board proves the need.
  run_unit "$board" setpriv --no-new-privs --inh-caps=-all --bounding-set=-all,+setuid,+setgid
  [ "$status" -eq 1 ] && grep -q "ERROR OPENING HOURGATE.CTL" "$work/out" && grep -qF "$board" "$work/err" ||
    { cat "$work/out" "$work/err"; fail "a run without CAP_DAC_READ_SEARCH ended with $status, not refused"; }
  [ ! -e "$board/LIMITS.CTL" ] || fail "a run without CAP_DAC_READ_SEARCH wrote LIMITS.CTL"

  run_unit "$board" "${setpriv[@]}"
  [ "$status" -eq 0 ] || { cat "$work/out" "$work/err"; fail "the run with the unit's capabilities ended with $status"; }
  acted_on "$board" || { od -c "$board/LIMITS.CTL"; fail "LIMITS.CTL is not the acting run's"; }
  [ "$(stat -c %u:%g "$board/LIMITS.CTL" "$board/HOURGATE.TXT" | sort -u)" = "65534:65534" ] ||
    fail "the run did not work as the board's owner"
  [ ! -s "$work/err" ] || { cat "$work/err"; fail "the run wrote to standard error"; }
}

case "$mode" in
  verify) shift 2; verify "$@" ;;
  exec_start) exec_start ;;
  security) security ;;
  capabilities) capabilities ;;
  *) fail "unknown mode $mode" ;;
esac

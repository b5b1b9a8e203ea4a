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
# environment but the unit's own; as uid/gid 65534 when run as root. Output in $work/out
# and $work/err, the exit status in $status.
run_unit() {
  local -a words command environment user=()
  mapfile -t words < <(xargs -n 1 <<<"$(unit_value ExecStart)")
  mapfile -t command < <(substitute "$1" "${words[@]}")
  mapfile -t words < <(xargs -n 1 <<<"$(unit_value Environment)")
  mapfile -t environment < <(substitute "$1" "${words[@]}")
  if [ "$(id -u)" -eq 0 ]; then
    user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    # The build tree may lie where that user cannot reach it (a clone in root's home).
    cp "${command[0]}" "$work/hourgate" && chmod 755 "$work/hourgate"
    command[0]="$work/hourgate"
  fi
  status=0
  "${user[@]}" env -i "${environment[@]}" "${command[@]}" </dev/null >"$work/out" 2>"$work/err" ||
    status=$?
}

exec_start() {
  [ "$(unit_value Environment)" = '"RA=%f/"' ] || fail "the service does not set RA to %f/"
  chmod 755 "$work"
  local board="$work/bbs/ra" hour
  mkdir -p "$board"
  # A weekly board, range 1, last changed today 12 hours away from now: the run acts, and
  # with no calls counted it adds all 48 minutes.
  hour=$((($(date +%-H) + 12) % 24))
  printf ' %s \r\n' 1 1 0 0 "$(date +%-m)" "$(date +%-d)" "$hour" 0 >"$board/HOURGATE.CTL"
  printf '10 30 100 200 400 800 1600\r\n' >"$board/LIMITS.OLD"
  [ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$work/bbs"

  run_unit "$board"
  [ "$status" -eq 0 ] || { cat "$work/out" "$work/err"; fail "the acting run ended with $status"; }
  printf '10  78 100 200 400 800 1600 \r\n' | cmp -s - "$board/LIMITS.CTL" ||
    { od -c "$board/LIMITS.CTL"; fail "LIMITS.CTL is not the acting run's"; }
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

case "$mode" in
  verify) shift 2; verify "$@" ;;
  exec_start) exec_start ;;
  *) fail "unknown mode $mode" ;;
esac

#!/usr/bin/env bash
# numbrel in hostile surroundings. Usage: numbrel-hostile.sh <numbrel> <case>
#   closed-pipe      a reader that goes away (| head -1) ends the run quietly: exit 0, no message
#   missing-file     exit 2, and a message that names the file
#   unreadable-file  the same for a file without read permission (skipped, status 77, where the
#                    test cannot take the permission away)
#   directory        the same for a folder given as a file
#   binary-file      a NUL byte: exit 2, a message naming file and line; earlier lines stay written
#   malformed-utf8   the same for bytes that are not UTF-8
set -uo pipefail
numbrel=$1
case_name=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED ($case_name): $*"
  [ -f "$work/err" ] && { echo "--- standard error:"; head -c 2000 "$work/err"; }
  exit 1
}

# run <args...>: runs numbrel with standard input from /dev/null; sets status, out and err.
run() {
  "$numbrel" "$@" </dev/null >"$work/out" 2>"$work/err"
  status=$?
}

expect_refused() {
  local file=$1
  [ "$status" -eq 2 ] || fail "exit status $status, expected 2"
  grep -qF -- "$file" "$work/err" || fail "the message does not name $file"
  [ "$(wc -l <"$work/err")" -ge 1 ] || fail "no message"
}

closed_pipe() {
  # Far more output than a pipe holds, so that numbrel writes after head has gone.
  local lines=200000 statuses
  for mode in sheet jsonl; do
    if [ "$mode" = sheet ]; then
      yes '1+1' | head -n "$lines" >"$work/in"
      "$numbrel" "$work/in" 2>"$work/err" | head -n 1 >"$work/out"
    else
      yes '{"op":"eval","exp":"1+1"}' | head -n "$lines" >"$work/in"
      "$numbrel" --jsonl <"$work/in" 2>"$work/err" | head -n 1 >"$work/out"
    fi
    statuses=("${PIPESTATUS[@]}")
    [ "${statuses[0]}" -eq 0 ] || fail "$mode: exit status ${statuses[0]}, expected 0"
    [ ! -s "$work/err" ] || fail "$mode: a message on standard error"
    [ "$(wc -l <"$work/out")" -eq 1 ] || fail "$mode: head did not get its line"
  done
}

missing_file() {
  run "$work/no-such-file.txt"
  expect_refused "$work/no-such-file.txt"
  [ ! -s "$work/out" ] || fail "output before the refusal"
}

unreadable_file() {
  printf '1+1\n' >"$work/locked.txt"
  chmod 000 "$work/locked.txt"
  if [ -r "$work/locked.txt" ]; then
    # Root reads anything; run as nobody where the system allows it.
    chmod 755 "$work"
    if ! command -v setpriv >/dev/null || ! setpriv --reuid=nobody --regid=nogroup --clear-groups \
        "$numbrel" --version >/dev/null 2>&1; then
      echo "skipped: cannot make a file unreadable here"
      exit 77
    fi
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$numbrel" "$work/locked.txt" \
      </dev/null >"$work/out" 2>"$work/err"
    status=$?
  else
    run "$work/locked.txt"
  fi
  expect_refused "$work/locked.txt"
}

directory() {
  mkdir "$work/folder.txt"
  run "$work/folder.txt"
  expect_refused "$work/folder.txt"
}

# bad_line <bytes of line 2>: line 1 is fine, line 2 is refused.
bad_line() {
  printf '1+1\n%b\n3+3\n' "$1" >"$work/sheet.txt"
  run "$work/sheet.txt"
  expect_refused "$work/sheet.txt:2"
  grep -q "'结果为:2$" "$work/out" || fail "the line before the refused one is not written"
  ! grep -q "结果为:6" "$work/out" || fail "a line after the refused one was evaluated"
}

case $case_name in
  closed-pipe) closed_pipe ;;
  missing-file) missing_file ;;
  unreadable-file) unreadable_file ;;
  directory) directory ;;
  binary-file) bad_line '2\0+2' ;;
  malformed-utf8) bad_line '2+\xff\xfe2' ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac
echo "ok: $case_name"

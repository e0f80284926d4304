#!/usr/bin/env bash
# Registration against a registry file that cannot take it. Usage:
#   regsvr-hostile.sh <numbrel-regsvr> <Numbrel.ocx> <case>
#   corrupt-registry     a malformed registry: registration and unregistration fail with a
#                        message naming the file and the line at fault; the file stays as it was
#   unwritable-registry  a registry in a folder the tool may not write: both fail with a message
#                        naming the file, which stays as it was (skipped, status 77, where the
#                        test cannot take the write permission away)
#   registry-is-folder   a folder where the registry file should be: both fail with a message
#                        that says so, and no lock file is made beside it
#   registry-is-pipe     a named pipe in its place: both are refused at once, without blocking
#   folder-not-made      its folder cannot be made (no write permission): the message carries
#                        the system's reason (skipped, status 77, as unwritable-registry)
#   lock-not-taken       a folder in place of the lock file: the message carries the reason
#   comments-and-mode    a registration keeps the file's comments and its mode 0600
#   unknown-switch       an unknown switch is named as such
#   output-full          output to a full device: a non-zero status, with or without --help
#   full-disk            the registry on a full file system: the message says so, the file
#                        stays as it was (skipped, status 77, where no file system can be mounted)
#   read-only-disk       the registry on a read-only file system: the message says so
set -uo pipefail
regsvr=$1
ocx=$2
case_name=$3
work=$(mktemp -d)
trap 'umount "$work/small" 2>/dev/null; rm -rf "$work"' EXIT
export NUMBREL_REGISTRY=$work/config/registry

fail() {
  echo "FAILED ($case_name): $*"
  [ -f "$work/err" ] && { echo "--- standard error:"; head -c 2000 "$work/err"; }
  exit 1
}

# register [as-nobody] [/u]: runs the tool; sets status.
register() {
  local prefix=()
  if [ "${1:-}" = as-nobody ]; then
    prefix=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    shift
  fi
  # A registration that blocks is a failure of its own, not a hung test.
  timeout 20 "${prefix[@]}" "$regsvr" "$@" "$ocx" </dev/null >"$work/out" 2>"$work/err"
  status=$?
}

# expect_refused <text the message must hold>
expect_refused() {
  [ "$status" -eq 5 ] || fail "exit status $status, expected 5 (the entry point failed)"
  grep -qF -- "$1" "$work/err" || fail "the message does not hold \"$1\""
}

expect_intact() {
  cmp -s "$NUMBREL_REGISTRY" "$work/before" || fail "the registry file was changed"
  ! ls "$work/config" | grep -v '^registry\(\.lock\)\?$' | grep -q . || fail "files left beside the registry: $(ls "$work/config")"
}

# Sets runner to run the tool where $work/config, made read-only, is not writable: as nobody
# when root would write it anyway; exits with status 77 where that cannot be arranged.
pick_runner() {
  runner=""
  [ -w "$work/config" ] || return 0
  if ! command -v setpriv >/dev/null || ! setpriv --reuid=nobody --regid=nogroup --clear-groups \
      test -r "$work/config/registry" 2>/dev/null || ! setpriv --reuid=nobody --regid=nogroup \
      --clear-groups test -r "$ocx" 2>/dev/null; then
    echo "skipped: cannot make the registry's folder unwritable here"
    exit 77
  fi
  runner=as-nobody
}

# Puts the registry on a small file system of its own, registered once; exits with status 77
# where none can be mounted.
mount_small() {
  mkdir "$work/small"
  if ! mount -t tmpfs -o size=64k tmpfs "$work/small" 2>/dev/null; then
    echo "skipped: cannot mount a file system here"
    exit 77
  fi
  export NUMBREL_REGISTRY=$work/small/registry
  register
  [ "$status" -eq 0 ] || fail "a registration on the small file system failed (status $status)"
  cp "$NUMBREL_REGISTRY" "$work/before"
}

# A registration that works first, so that the refusals below are not vacuous.
register
[ "$status" -eq 0 ] || fail "a plain registration failed (status $status)"
grep -q "^\[progid Numbrelkit.Numbrel\]" "$NUMBREL_REGISTRY" || fail "a plain registration wrote no class"

case $case_name in
  corrupt-registry)
    printf 'numbrel-registry 1\n[class {5EA0321E-71B1-4A27-A9B0-F93C417DC806}]\nthreading = Sometimes\n' >"$NUMBREL_REGISTRY"
    cp "$NUMBREL_REGISTRY" "$work/before"
    for mode in "" /u; do
      register $mode
      expect_refused "$NUMBREL_REGISTRY: line 3"
      expect_intact
    done
    ;;
  unwritable-registry)
    cp "$NUMBREL_REGISTRY" "$work/before"
    chmod 755 "$work"
    chmod 555 "$work/config"
    pick_runner
    for mode in "" /u; do
      register $runner $mode
      expect_refused "$NUMBREL_REGISTRY"
      grep -qF "Permission denied" "$work/err" || fail "the system's reason is missing"
      expect_intact
    done
    chmod 755 "$work/config"
    ;;
  registry-is-folder | registry-is-pipe)
    rm -f "$NUMBREL_REGISTRY" "$NUMBREL_REGISTRY.lock"
    if [ "$case_name" = registry-is-folder ]; then
      mkdir "$NUMBREL_REGISTRY"
      kind="a folder"
    else
      mkfifo "$NUMBREL_REGISTRY"
      kind="a named pipe"
    fi
    for mode in "" /u; do
      register $mode
      expect_refused "$NUMBREL_REGISTRY: not a regular file ($kind)"
      [ -e "$NUMBREL_REGISTRY.lock" ] && fail "a lock file was made beside it"
      [ -d "$NUMBREL_REGISTRY" ] || [ -p "$NUMBREL_REGISTRY" ] || fail "it was replaced"
    done
    ;;
  folder-not-made)
    chmod 755 "$work"
    chmod 555 "$work/config"
    export NUMBREL_REGISTRY=$work/config/sub/registry
    pick_runner
    register $runner
    expect_refused "$NUMBREL_REGISTRY: cannot create its folder: Permission denied"
    chmod 755 "$work/config"
    ;;
  lock-not-taken)
    rm -f "$NUMBREL_REGISTRY.lock"
    mkdir "$NUMBREL_REGISTRY.lock"
    cp "$NUMBREL_REGISTRY" "$work/before"
    register
    expect_refused "$NUMBREL_REGISTRY.lock: cannot open the lock file: Is a directory"
    cmp -s "$NUMBREL_REGISTRY" "$work/before" || fail "the registry file was changed"
    ;;
  comments-and-mode)
    { echo "# billing control, do not remove"; cat "$NUMBREL_REGISTRY"; } >"$work/commented"
    cp "$work/commented" "$NUMBREL_REGISTRY"
    chmod 600 "$NUMBREL_REGISTRY"
    for mode in "" /u ""; do
      register $mode
      [ "$status" -eq 0 ] || fail "registration $mode failed (status $status)"
      head -n 1 "$NUMBREL_REGISTRY" | grep -qxF "# billing control, do not remove" || fail "the comment was dropped"
      [ "$(stat -c %a "$NUMBREL_REGISTRY")" = 600 ] || fail "the mode became $(stat -c %a "$NUMBREL_REGISTRY")"
    done
    ;;
  unknown-switch)
    register /x
    [ "$status" -eq 2 ] || fail "exit status $status, expected 2 (wrong usage)"
    grep -qF "numbrel-regsvr: unknown switch /x" "$work/err" || fail "the switch is not named"
    ;;
  output-full)
    [ -w /dev/full ] || { echo "skipped: no /dev/full"; exit 77; }
    for arguments in "$ocx" --help; do
      "$regsvr" $arguments </dev/null >/dev/full 2>"$work/err"
      status=$?
      [ "$status" -ne 0 ] || fail "$arguments to a full device: exit status 0"
      grep -qF "cannot write the output: No space left on device" "$work/err" || fail "$arguments: the reason is missing"
    done
    ;;
  full-disk)
    mount_small
    dd if=/dev/zero of="$work/small/filler" bs=4k 2>/dev/null
    register
    expect_refused "$NUMBREL_REGISTRY: cannot write the new file: No space left on device"
    cmp -s "$NUMBREL_REGISTRY" "$work/before" || fail "the registry file was changed"
    ! ls "$work/small" | grep -q '\.tmp\.' || fail "a temporary file was left: $(ls "$work/small")"
    ;;
  read-only-disk)
    mount_small
    mount -o remount,ro "$work/small" || fail "cannot make the file system read-only"
    register
    expect_refused "Read-only file system"
    cmp -s "$NUMBREL_REGISTRY" "$work/before" || fail "the registry file was changed"
    ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac
echo "ok: $case_name"

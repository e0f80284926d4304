#!/usr/bin/env bash
# Registration against a registry file that cannot take it. Usage:
#   regsvr-hostile.sh <numbrel-regsvr> <Numbrel.ocx> <case>
#   corrupt-registry     a malformed registry: registration and unregistration fail with a
#                        message naming the file and the line at fault; the file stays as it was
#   unwritable-registry  a registry in a folder the tool may not write: both fail with a message
#                        naming the file, which stays as it was (skipped, status 77, where the
#                        test cannot take the write permission away)
#   registry-is-folder   a folder where the registry file should be: both fail with a message
set -uo pipefail
regsvr=$1
ocx=$2
case_name=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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
  "${prefix[@]}" "$regsvr" "$@" "$ocx" </dev/null >"$work/out" 2>"$work/err"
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
    if [ -w "$work/config" ]; then
      # Root writes anywhere; run as nobody where the system allows it.
      if ! command -v setpriv >/dev/null || ! setpriv --reuid=nobody --regid=nogroup --clear-groups \
          test -r "$NUMBREL_REGISTRY" 2>/dev/null || ! setpriv --reuid=nobody --regid=nogroup \
          --clear-groups test -r "$ocx" 2>/dev/null; then
        echo "skipped: cannot make the registry unwritable here"
        exit 77
      fi
      runner=as-nobody
    else
      runner=""
    fi
    for mode in "" /u; do
      register $runner $mode
      expect_refused "$NUMBREL_REGISTRY"
      expect_intact
    done
    chmod 755 "$work/config"
    ;;
  registry-is-folder)
    rm -f "$NUMBREL_REGISTRY"
    mkdir "$NUMBREL_REGISTRY"
    for mode in "" /u; do
      register $mode
      expect_refused "$NUMBREL_REGISTRY"
      [ -d "$NUMBREL_REGISTRY" ] || fail "the folder was replaced"
    done
    ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac
echo "ok: $case_name"

#!/usr/bin/env bash
# vizodiz --help, vizodiz help [COMMAND] and COMMAND --help: each prints the usage with every option
# of its usage line described on a line of its own, and exits 0. An unknown option or command is
# a usage error: exit 2 and the usage line on stderr.
set -u
tool=$1
fail=0
cd "$(mktemp -d)" || exit 1
scratch=$PWD
out=$(mktemp)
err=$(mktemp)
trap 'rm -rf "$scratch" "$out" "$err"' EXIT

# The help of one command ($2 names it) printed by the command line $1: exit 0, the usage line
# first, and an option line for each option of the usage line.
check_help() {
  local how=$1 command=$2
  $how >"$out" 2>"$err"
  local code=$?
  [ $code = 0 ] || { echo "FAIL ($how): exit $code"; cat "$err"; fail=1; return; }
  [ -s "$err" ] && { echo "FAIL ($how): wrote to stderr"; cat "$err"; fail=1; }
  local usage
  usage=$(grep -m1 "^usage: vizodiz $command" "$out") || { echo "FAIL ($how): no usage line for $command"; cat "$out"; fail=1; return; }
  for option in $(echo "$usage" | grep -oE '(^| |\[)(-[a-z]|--[a-z-]*)' | tr -d ' ['); do
    # The option's own line, with what it does after it.
    awk -v cmd="usage: vizodiz $command" -v opt="$option" '
      index($0, cmd) == 1 { inside = 1; next }
      /^usage: / { inside = 0 }
      inside && $1 ~ /^-/ { n = split($0, w, /  +/); for (i = 1; i <= n; i++) if (w[i] ~ ("(^|, )" opt "(,| |$)") && i < n && w[n] != "") found = 1 }
      END { exit !found }' "$out" ||
      { echo "FAIL ($how): option $option of '$usage' has no line saying what it does"; fail=1; }
  done
}

for command in build info extract run restart machine help; do
  check_help "$tool help $command" "$command"
  check_help "$tool $command --help" "$command"
  check_help "$tool $command -h" "$command"
done
check_help "$tool machine new --help" machine
check_help "$tool build setup.json --help" build

# The whole help: every command, and the options the usage lines used to leave out.
for how in "$tool --help" "$tool -h" "$tool help"; do
  for command in build info extract run restart machine; do check_help "$how" "$command"; done
done
"$tool" help build | grep -qE '^  --download-dir DIR +[a-z]' || { echo "FAIL: build's help does not say what --download-dir does"; fail=1; }
"$tool" help run | grep -qE '^  --user SCRIPT +[a-z]' || { echo "FAIL: run's help does not say what --user does"; fail=1; }

# Usage errors: exit 2, the message and the command's usage line on stderr, nothing on stdout.
usage_error() {
  local expected=$1
  shift
  "$tool" "$@" >"$out" 2>"$err"
  local code=$?
  [ $code = 2 ] || { echo "FAIL ($*): exit $code, expected 2"; cat "$out" "$err"; fail=1; return; }
  grep -qF -- "$expected" "$err" || { echo "FAIL ($*): stderr lacks '$expected'"; cat "$err"; fail=1; }
  [ -s "$out" ] && { echo "FAIL ($*): wrote to stdout"; cat "$out"; fail=1; }
}
usage_error "unknown option '--bogus'" build m.json -o s.exe --bogus
usage_error "usage: vizodiz build MANIFEST.json -o SETUP.EXE [--stub STUB] [--uninstaller PROGRAM] [--volume-size BYTES] [--download-dir DIR]" build m.json
usage_error "--volume-size wants a number of bytes, not 'lots'" build m.json -o s.exe --volume-size lots
usage_error "unknown option '--bogus'" info setup.exe --bogus
usage_error "usage: vizodiz info" info
usage_error "--language wants a language number from 0, not 'two'" extract setup.exe out --language two
usage_error "unknown option '-x'" extract setup.exe out -x
usage_error "unknown option '--bogus'" run setup.exe --machine m --bogus
usage_error "--user needs a value" run setup.exe --machine m --user
usage_error "unexpected 'now'" restart --machine m now
usage_error "unknown option '--bogus'" machine new m --bogus
usage_error "unknown subcommand 'old'" machine old m
usage_error "unknown command 'nosuch'" help nosuch
usage_error "unknown command 'nosuch'" nosuch
usage_error "no command given"
# After "--" the arguments are the installer's: --help there asks the tool for nothing.
"$tool" run no-such-setup.exe --machine m -- --help >"$out" 2>"$err"
code=$?
[ $code = 2 ] && grep -q "no file no-such-setup.exe" "$err" || { echo "FAIL: run took the installer's --help for its own"; cat "$out" "$err"; fail=1; }

[ $fail = 0 ] && echo ok
exit $fail

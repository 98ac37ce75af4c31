#!/usr/bin/env bash
# The built manual pages: each renders without a warning from man or groff, rxqctl(1) has a
# subsection for every subcommand rxqctl's help lists, and every example of rxqctl(1) is a command
# line rxqctl accepts (run against a device and a gateway that are not there, it gets as far as
# opening the link: exit status 2, not 4 for a usage error).
# Usage: man_pages_test.sh MAN1_DIR RXQCTL RXQCTL_H2M
set -uo pipefail
man1=$(realpath "$1") rxqctl=$(realpath "$2") h2m=$(realpath "$3")
failed=0 passed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }

for page in "$man1"/*.1.gz; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  warnings+=$(zcat "$page" | groff -ww -z -man 2>&1)
  if [ -n "$warnings" ]; then fail "$(basename "$page"): $warnings"; else passed=$((passed + 1)); fi
done
[ -e "$man1/rxqctl.1.gz" ] || fail "no rxqctl.1.gz in $man1"

subcommands=$("$rxqctl" --help | awk '$0 == "Subcommands:" { on = 1; next } on && /^$/ { exit } on { print $1 }')
for sub in $subcommands; do
  if zcat "$man1/rxqctl.1.gz" | grep -q "^\.SS \"rxqctl $sub[ \"]"; then passed=$((passed + 1)); else fail "rxqctl(1) lacks $sub"; fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
# The backup that the diff and restore examples read first (the backup example cannot write one here).
printf '%s\n' '{"format": "rxq5300-bus-backup", "schema": 1, "time": "", "bus": {"link": "", "baud": 9600,
 "converter": "rs232"}, "modules": [{"address": "01", "answered": true, "baud": 9600, "typeCode": 128, "formatCode": 0,
 "name": "RXQ5586", "modelCode": 5586, "firmware": "V2.10", "workMode": "search", "channelMask": 15,
 "sensorChannelMask": 0, "ituChannelMask": 0, "channels": []}]}' >bus.json
# The lines between .nf and .fi, roff escapes undone, continued lines joined.
examples=$(awk '/^\.nf/ { on = 1; next } /^\.fi/ { on = 0 } on' "$h2m" |
           sed -e 's/\\-/-/g' -e 's/\\(aq//g' |
           awk '/\\e$/ { sub(/ *\\e$/, " "); held = held $0; next } { print held $0; held = "" }')
[ -n "$examples" ] || fail "no examples in $h2m"
while read -r -a words; do
  [ ${#words[@]} -gt 0 ] || continue
  args=()
  for w in "${words[@]:1}"; do
    case $w in
      run/com1) w=$scratch/missing/com1 ;;
      127.0.0.1:10001) w=127.0.0.1:1 ;;  # nothing listens there
    esac
    args+=("$w")
  done
  timeout 20 "$rxqctl" "${args[@]}" >/dev/null 2>"$scratch/err" </dev/null
  status=$?
  if [ "$status" -eq 2 ]; then passed=$((passed + 1)); else fail "example '${words[*]}' exits $status: $(head -2 "$scratch/err")"; fi
done <<<"$examples"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

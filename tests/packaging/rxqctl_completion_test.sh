#!/usr/bin/env bash
# rxqctl's bash completion as bash-completion loads it: each case is a command line being typed
# (the last word the one completed) and the words it must offer, or "none".
# Usage: rxqctl_completion_test.sh COMPLETION_FILE
set -uo pipefail
completion=$1
main=/usr/share/bash-completion/bash_completion
[ -r "$main" ] || { echo "bash-completion is not installed ($main)"; exit 1; }
# shellcheck disable=SC1090
source "$main"
source "$completion"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
touch "$scratch/ttyUSB0" "$scratch/ttyUSB1" "$scratch/bus.csv" "$scratch/com1"
mkdir "$scratch/lists"
cd "$scratch/lists"  # an empty working directory: file completion offers nothing of its own
_rxqctl_device_patterns="$scratch/ttyUSB* $scratch/ttyACM*"

passed=0 failed=0
check() {
  local line=$1 want=$2 got
  read -r -a COMP_WORDS <<<"${line//=/ = }"  # bash breaks words at "=" too
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line COMP_POINT=${#line}
  COMPREPLY=()
  _rxqctl
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  got=${got% }
  [[ -z $got ]] && got=none
  if [[ $got == "$want" ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: '$line' offered '$got', want '$want'"
  fi
}

check 'rxqctl se'                          'search send'
check 'rxqctl --device run/com1 i'         'ids info io itu'
check 'rxqctl --b'                         '--baud'
check 'rxqctl --baud 19'                   '19200'
check 'rxqctl --baud=96'                   '9600'
check 'rxqctl --converter '                'com plm rs232 usb'
check 'rxqctl --port COM'                  'COM1 COM2 COM3 COM4 COM5 COM6 COM7 COM8'
check 'rxqctl send --rep'                  '--reply-length'
check 'rxqctl watch --mq'                  '--mqtt --mqtt-auth --mqtt-cert --mqtt-key --mqtt-tls'
check 'rxqctl search --rep'                'none'
check 'rxqctl ids 01 --channel '           '0 1 2 3 4 5 6 7 all'
check 'rxqctl mode --json 34 s'            'search storage'
check 'rxqctl mode 34 search '             'none'
check 'rxqctl config 01 --new-baud 3'      '38400'
check "rxqctl --device "                   "$scratch/ttyUSB0 $scratch/ttyUSB1"
check "rxqctl info 01 --device $scratch/c" "$scratch/com1"
check "rxqctl search --csv $scratch/b"     "$scratch/bus.csv"
check "rxqctl export 01 --dir $scratch/"   "$scratch/lists"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

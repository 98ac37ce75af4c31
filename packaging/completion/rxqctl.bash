# The completion itself; make-completion puts the table above it. A row of _rxqctl_table is
# SCOPE NAME KIND VALUES (see make-completion): what follows is read from the table alone, so
# only what help cannot say is written here: which devices are serial ports.

# Where serial converters appear; a pattern that matches nothing is left out.
_rxqctl_device_patterns='/dev/ttyS* /dev/ttyUSB* /dev/ttyACM* /dev/serial/by-id/*'

# The row of NAME in SCOPE as "KIND VALUES", or nothing.
_rxqctl_row()
{
    local scope name kind values
    while read -r scope name kind values; do
        if [[ $scope == "$1" && $name == "$2" ]]; then
            printf '%s %s\n' "$kind" "$values"
            return 0
        fi
    done <<<"$_rxqctl_table"
    return 1
}

# The option names of SCOPE.
_rxqctl_names()
{
    local scope name rest
    while read -r scope name rest; do
        [[ $scope == "$1" && $name == -* ]] && printf '%s\n' "$name"
    done <<<"$_rxqctl_table"
}

_rxqctl_serial_devices()
{
    local pattern device
    for pattern in $_rxqctl_device_patterns; do
        for device in $pattern; do
            [[ -e $device ]] && printf '%s\n' "$device"
        done
    done
}

# Completes the value of an option or positional of KIND with the VALUES of its row.
_rxqctl_value()
{
    local name=$1 kind=$2 values=$3
    if [[ $values != - ]]; then
        COMPREPLY=($(compgen -W "${values//,/ }" -- "$cur"))
    elif [[ $name == --device ]]; then
        COMPREPLY=($(compgen -W "$(_rxqctl_serial_devices)" -- "$cur"))
        _filedir
    elif [[ $kind == file ]]; then
        _filedir
    elif [[ $kind == dir ]]; then
        _filedir -d
    fi
}

_rxqctl()
{
    local cur prev words cword split
    _init_completion -s || return

    # The subcommand is the first word that is neither an option nor an option's value; the
    # words after it that are neither are its positionals.
    local i word sub= scope=- positionals=0 row
    for ((i = 1; i < cword; i++)); do
        word=${words[i]}
        if [[ $word == -* ]]; then
            [[ $word == *=* ]] && continue
            row=$(_rxqctl_row "$scope" "$word") && [[ $row != flag* ]] && ((i++))
        elif [[ -z $sub ]]; then
            sub=$word scope=$word
        else
            ((positionals++))
        fi
    done

    if [[ $prev == -* ]] && row=$(_rxqctl_row "$scope" "$prev") && [[ $row != flag* ]]; then
        _rxqctl_value "$prev" $row
        return
    fi
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_rxqctl_names "$scope")" -- "$cur"))
    elif [[ -z $sub ]]; then
        COMPREPLY=($(compgen -W "$_rxqctl_subcommands" -- "$cur"))
    elif row=$(_rxqctl_row "$scope" "@$((positionals + 1))"); then
        _rxqctl_value "@$((positionals + 1))" $row
    fi
} &&
    complete -F _rxqctl rxqctl

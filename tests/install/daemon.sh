#!/usr/bin/env bash
# The staged daemon runs and answers: once started by hand in fake mode, once with the command
# line of the installed unit and the settings of the installed environment file: daemon.sh STAGE
set -uo pipefail
source "$(dirname "$0")/lib.sh"
stage=$1
work=$(mktemp -d)
daemon_pid=""
cleanup() {
    [ -n "$daemon_pid" ] && kill "$daemon_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# start_daemon ARGS...: starts it with its standard error in $work/err and waits for the banner;
# sets daemon_pid and port. Fails when no banner comes within five seconds.
start_daemon() {
    : >"$work/err"
    "$@" 2>"$work/err" </dev/null &
    daemon_pid=$!
    port=""
    for _ in $(seq 50); do
        port=$(sed -n 's/^listening on stdin and tcp \([0-9]*\) \. Type help for command list\.$/\1/p' \
            "$work/err")
        [ -n "$port" ] && return 0
        kill -0 "$daemon_pid" 2>/dev/null || break
        sleep 0.1
    done
    return 1
}

# ask PORT COMMAND: sends one command line and prints its reply up to the closing empty line.
ask() {
    exec 3<>"/dev/tcp/127.0.0.1/$1" || return 1
    printf '%s\n' "$2" >&3
    local line
    while IFS= read -r -t 5 line <&3; do
        [ -z "$line" ] && break
        printf '%s\n' "$line"
    done
    exec 3<&-
}

# stop_daemon: ends the daemon with SIGTERM as systemd does; its exit status must be 0.
stop_daemon() {
    kill -TERM "$daemon_pid"
    wait "$daemon_pid"
    local status=$?
    daemon_pid=""
    [ "$status" -eq 0 ] || fail "lumend exited with status $status after SIGTERM"
}

# By hand: three fake bars, no standard input.
if start_daemon "$stage/bin/lumend" -n -f 3; then
    reply=$(ask "$port" devices)
    [ "$reply" = $'0\n1\n2' ] || fail "devices replied '$reply', expected 0 1 2"
    stop_daemon
else
    fail "no banner from lumend -n -f 3: $(cat "$work/err")"
fi

# As the service: the unit's ExecStart with systemd's expansion (${NAME} one word, $NAME split at
# blanks) and the installed environment file, given a free port and a command file in LUMEND_ARGS.
unit=$stage/lib/systemd/system/lumend.service
exec_line=$(sed -n 's/^ExecStart=//p' "$unit")
env_file=$(sed -n 's/^EnvironmentFile=-\{0,1\}//p' "$unit")
# shellcheck source=/dev/null
(set -a && source "$env_file" && [[ "$LUMEND_PORT" =~ ^[0-9]+$ ]] && declare -p LUMEND_ARGS) \
    >/dev/null 2>&1 || fail "$env_file does not set LUMEND_PORT and LUMEND_ARGS"
printf 'reorder 2 0 1\n' >"$work/startup.txt"

started=""
for _ in 1 2 3 4 5; do
    LUMEND_PORT=$((20000 + RANDOM % 40000))
    LUMEND_ARGS="-f 3 $work/startup.txt"
    argv=()
    read -ra words <<<"$exec_line"
    for word in "${words[@]}"; do
        if [[ "$word" =~ ^\$\{([A-Z_]+)\}$ ]]; then
            argv+=("${!BASH_REMATCH[1]}")
        elif [[ "$word" =~ ^\$([A-Z_]+)$ ]]; then
            read -ra split <<<"${!BASH_REMATCH[1]}"
            argv+=("${split[@]}")
        else
            argv+=("$word")
        fi
    done
    # A port that another program holds ends the daemon: try another one.
    if start_daemon "${argv[@]}"; then
        started=yes
        break
    fi
    wait "$daemon_pid" 2>/dev/null
    daemon_pid=""
done
if [ -z "$started" ]; then
    fail "the service command line did not start: ${argv[*]}: $(cat "$work/err")"
else
    [ "$port" = "$LUMEND_PORT" ] || fail "banner shows port $port, LUMEND_PORT is $LUMEND_PORT"
    # The command file runs on a thread of its own: wait for its reorder to show.
    for _ in $(seq 50); do
        reply=$(ask "$port" devices)
        [ "$reply" = $'2\n0\n1' ] && break
        sleep 0.1
    done
    [ "$reply" = $'2\n0\n1' ] || fail "the command file in LUMEND_ARGS did not run: devices '$reply'"
    stop_daemon
fi

finish

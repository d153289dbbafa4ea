#!/bin/sh
# Starts the vellum-sys client of the installed package with a program folder in the user's home:
# $VELLUM_HOME, else ~/.local/share/vellum. On the first start the folder is made with
# `vellum-admin demo`, which prints ROOT's random password once (unless VELLUM_ROOT_PASSWORD gives it).
set -eu

prefix=$(CDPATH= cd -- "$(dirname -- "$0")/.." && pwd)
if [ "$#" -eq 1 ] && [ "$1" = --version ]; then
    exec "$prefix/lib/vellum-sys/vellum-sys" --version
fi
home=${VELLUM_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/vellum}

if [ ! -f "$home/vellum.ini" ]; then
    if [ -z "${VELLUM_ROOT_PASSWORD:-}" ] && [ ! -t 1 ]; then
        # Started from the desktop: the password is shown in a terminal, never written to a file.
        if [ -z "${VELLUM_FIRST_START:-}" ] && command -v x-terminal-emulator >/dev/null; then
            export VELLUM_FIRST_START=1
            exec x-terminal-emulator -e "$0" "$@"
        fi
        echo "vellum-sys: the first start makes $home; run vellum-sys once from a terminal" >&2
        exit 1
    fi
    "$prefix/bin/vellum-admin" demo "$home"
fi

export VELLUM_HOME="$home"
exec "$prefix/lib/vellum-sys/vellum-sys" "$@"

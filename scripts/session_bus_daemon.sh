#!/usr/bin/env bash
# The session bus of scripts/with_keyring.sh (dbus-run-session --dbus-daemon): dbus-daemon with its one harmless
# complaint kept off the console. Started by a user who may not raise the open-file limit (root in a container), it
# says "Failed to set fd limit" at every start and goes on with the limit it has; every other line passes through.
# The filter closes the pipe the daemon writes its address to: dbus-run-session reads that pipe to its end.
address_fd=
previous=
for argument in "$@"; do
  case $argument in --print-address=*) address_fd=${argument#*=} ;; esac
  [ "$previous" = --print-address ] && address_fd=$argument
  previous=$argument
done
quiet() {
  [ -n "$address_fd" ] && exec {address_fd}>&-
  exec grep --line-buffered -v 'Failed to set fd limit to [0-9]*: Operation not permitted' >&2
}
exec dbus-daemon "$@" 2> >(quiet)

#!/usr/bin/env bash
# Says, before the suite runs, when this machine's own name cannot be looked
# up (a fresh system may lack it in /etc/hosts): the router's programs on one
# machine reach their engine through it, so the router's cases would fail with
# "IPC: this host's name or address cannot be found". It never fails itself.
#
#   scripts/check-host-name.sh
name="$(uname -n)"
if ! getent ahostsv4 "$name" >/dev/null 2>&1; then
  echo "check-host-name: this machine's name \"$name\" cannot be looked up (it is not in /etc/hosts):"
  echo "check-host-name: the router's cases will fail with \"IPC: this host's name or address cannot be found\"."
  echo "check-host-name: the fix, as root: echo \"127.0.1.1 $name\" >> /etc/hosts"
fi
exit 0

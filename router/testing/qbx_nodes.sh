#!/bin/sh
# Test nodes on one machine: each node is a network namespace joined to the
# others by veth pairs. Needs root. Every name is the caller's own (unique
# per test run); nothing outside these namespaces is touched.
#
#   qbx_nodes.sh pair NS_A ADDR_A NS_B ADDR_B   two nodes on one link (/24)
#   qbx_nodes.sh star SWITCH NS ADDR [NS ADDR]... nodes on one bridge (/24)
#                 that lives in the namespace SWITCH
#   qbx_nodes.sh run NS HOST DIR PROGRAM [ARG...]
#                 runs a program in node NS with host name HOST, its own
#                 registry and shared sections below DIR (WINDIR) and, when
#                 DIR/hosts exists, that file as its /etc/hosts, and when
#                 DIR/passwd exists, that file as its /etc/passwd (in a
#                 mount namespace of its own)
#   qbx_nodes.sh link NS up|down                 a node's links to the others
#   qbx_nodes.sh cut NS ADDR | mend NS ADDR      refuses (or again passes)
#                 what node NS sends to ADDR
#   qbx_nodes.sh hold NS ADDR | unhold NS ADDR   drops (or again passes),
#                 without a word to the sender, what node NS sends to ADDR
#   qbx_nodes.sh second NS ADDR                  gives node NS the further
#                 address ADDR on its link and sends everything from it
#   qbx_nodes.sh delete NS...                    removes the nodes
set -eu

# Interface names are at most 15 characters: "v" and eight digits of the
# node name's checksum (which has from one to ten digits, so it is padded).
ifname() {
  sum=$(printf %s "$1" | cksum | cut -d' ' -f1)
  printf 'v%s' "$(printf %010u "$sum" | cut -c3-10)"
}

cmd=${1:-}
[ $# -gt 0 ] && shift
case "$cmd" in
  pair)
    a=$1 aaddr=$2 b=$3 baddr=$4
    ip netns add "$a"
    ip netns add "$b"
    va="$(ifname "$a")a"
    vb="$(ifname "$b")b"
    ip link add "$va" netns "$a" type veth peer name "$vb" netns "$b"
    ip -n "$a" addr add "$aaddr/24" dev "$va"
    ip -n "$b" addr add "$baddr/24" dev "$vb"
    for ns in "$a" "$b"; do ip -n "$ns" link set lo up; done
    ip -n "$a" link set "$va" up
    ip -n "$b" link set "$vb" up
    ;;
  star)
    sw=$1
    shift
    ip netns add "$sw"
    ip -n "$sw" link add br0 type bridge
    ip -n "$sw" link set br0 up
    while [ $# -ge 2 ]; do
      ns=$1 addr=$2
      shift 2
      ip netns add "$ns"
      v="$(ifname "$ns")n"
      s="$(ifname "$ns")s"
      ip link add "$v" netns "$ns" type veth peer name "$s" netns "$sw"
      ip -n "$sw" link set "$s" master br0
      ip -n "$sw" link set "$s" up
      ip -n "$ns" addr add "$addr/24" dev "$v"
      ip -n "$ns" link set lo up
      ip -n "$ns" link set "$v" up
    done
    ;;
  run)
    ns=$1 host=$2 dir=$3
    shift 3
    mkdir -p "$dir"
    exec ip netns exec "$ns" unshare --uts --mount sh -c \
      'if [ -f "$1/hosts" ]; then mount --bind "$1/hosts" /etc/hosts; fi; if [ -f "$1/passwd" ]; then mount --bind "$1/passwd" /etc/passwd; fi; hostname "$0" && shift && exec "$@"' \
      "$host" "$dir" env WINDIR="$dir" "$@"
    ;;
  link)
    ns=$1 state=$2
    for dev in $(ip -n "$ns" -o link show | sed -n 's/^[0-9]*: \([^:@]*\).*/\1/p'); do
      [ "$dev" = lo ] || ip -n "$ns" link set "$dev" "$state"
    done
    ;;
  cut)
    ip -n "$1" route add unreachable "$2/32"
    ;;
  mend)
    ip -n "$1" route del unreachable "$2/32"
    ;;
  hold)
    ip -n "$1" route add blackhole "$2/32"
    ;;
  unhold)
    ip -n "$1" route del blackhole "$2/32"
    ;;
  second)
    ns=$1 addr=$2
    dev=$(ip -n "$ns" -o link show | sed -n 's/^[0-9]*: \([^:@]*\).*/\1/p' | grep -v '^lo$' | head -n 1)
    net=$(ip -n "$ns" -o -4 route show dev "$dev" scope link | cut -d' ' -f1 | head -n 1)
    [ -n "$dev" ] && [ -n "$net" ]
    ip -n "$ns" addr add "$addr/32" dev "$dev"
    ip -n "$ns" route replace "$net" dev "$dev" scope link src "$addr"
    ;;
  delete)
    for ns in "$@"; do ip netns pids "$ns" 2>/dev/null | xargs -r kill -9 2>/dev/null || true; done
    for ns in "$@"; do ip netns delete "$ns" 2>/dev/null || true; done
    ;;
  *)
    echo "usage: qbx_nodes.sh pair|run|delete ..." >&2
    exit 2
    ;;
esac

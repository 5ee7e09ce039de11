#!/usr/bin/env bash
# What the accessibility provider costs the converter window: the time from
# starting the host to its window on the screen, the processor time of that
# start, the processor time over ten idle seconds and the memory, each with
# the provider switched off (PDFIMPORT_ACCESSIBILITY=off) as the reference.
# The cases: a session bus without the accessibility bus; the accessibility
# bus and its registry running with no reader; and with a reader listening.
# Each case runs on a private Xvfb display and session bus of its own, which
# are stopped afterwards with everything started for them.
#   bench_accessibility HOST_PROGRAM LIBRARY
set -u
host=$(realpath "${1:?usage: bench_accessibility HOST_PROGRAM LIBRARY}")
library=$(realpath "${2:?usage: bench_accessibility HOST_PROGRAM LIBRARY}")
caption="Kestrion Orvane PDF to DWG Converter"
launcher=/usr/libexec/at-spi-bus-launcher
rounds=7
idle_seconds=10
ticks_per_second=$(getconf CLK_TCK)

for tool in Xvfb dbus-daemon dbus-send xdotool /usr/bin/python3 "$launcher"; do
  command -v "$tool" >/dev/null || { echo "not installed: $tool" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
stop_all() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# A display and a session bus, and for some cases the accessibility bus
# with its registry and a reader.
start_session() {  # case
  mkdir -p "$work/run" "$work/tmp"
  chmod 700 "$work/run"
  rm -f "$work/display" "$work/bus"
  Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
  pids+=($!)
  # A loaded machine may take many seconds for each of these.
  for _ in $(seq 1200); do [ -s "$work/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -1 "$work/display")" XDG_RUNTIME_DIR="$work/run" NO_AT_BRIDGE=1
  for _ in $(seq 1200); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
  dbus-daemon --session --nofork --print-address=1 >"$work/bus" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 1200); do [ -s "$work/bus" ] && break; sleep 0.05; done
  export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
  [ "$1" = registry ] || [ "$1" = reader ] || return 0
  "$launcher" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 1200); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
      string:org.a11y.Bus 2>/dev/null | grep -q true && break
    sleep 0.05
  done
  # The registry is started before the rounds, so that no round counts its start.
  /usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi
Atspi.get_desktop(0).get_child_count()'
  [ "$1" = reader ] || return 0
  /usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi, GLib
listener = Atspi.EventListener.new(lambda event: None)
for kind in ["object:state-changed", "object:property-change", "object:text-changed", "window", "focus"]:
    listener.register(kind)
GLib.MainLoop().run()' &
  pids+=($!)
  sleep 1
}

start_host() {  # environment assignments...
  (cd "$work" && exec env "$@" TMPDIR="$work/tmp/" PDFIMPORT_UI=sdl PDFIMPORT_FILE_DIALOG=builtin \
    "$host" --lib "$library" --entry GetPDFInfo2Out >/dev/null 2>"$work/host.err") &
  echo $!
}

wait_for_window() {
  for _ in $(seq 3000); do
    xdotool search --onlyvisible --name "^$caption\$" >/dev/null 2>&1 && return 0
    sleep 0.01
  done
  return 1
}

stop_host() {
  kill "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}

# Prints: start ms, start processor ms (medians), idle processor ms, memory KiB.
measure() {  # environment assignments...
  local starts=() cpus=() host_pid begin
  for _ in $(seq "$rounds"); do
    begin=$(now_ms)
    host_pid=$(start_host "$@")
    wait_for_window || { echo "the window did not appear: $(head -c 300 "$work/host.err")" >&2; return 1; }
    starts+=($(($(now_ms) - begin)))
    sleep 0.5
    cpus+=($(($(cpu_ticks "$host_pid") * 1000 / ticks_per_second)))
    stop_host "$host_pid"
  done
  host_pid=$(start_host "$@")
  wait_for_window || return 1
  sleep 1
  local before after memory
  before=$(cpu_ticks "$host_pid")
  sleep "$idle_seconds"
  after=$(cpu_ticks "$host_pid")
  memory=$(awk '/^VmRSS/ {print $2}' "/proc/$host_pid/status")
  stop_host "$host_pid"
  echo "$(median "${starts[@]}") $(median "${cpus[@]}") $(((after - before) * 1000 / ticks_per_second)) $memory"
}

result() {  # figure value unit reference-value
  printf 'RESULT\taccessibility\t%s\t%s\t%s\tprovider off\t%s\n' "$1" "$2" "$3" "$4"
}

status=0
for case in nobus registry reader; do
  start_session "$case"
  if off=$(measure PDFIMPORT_ACCESSIBILITY=off) && on=$(measure PDFIMPORT_ACCESSIBILITY=); then
    read -r off_start off_cpu off_idle off_memory <<<"$off"
    read -r on_start on_cpu on_idle on_memory <<<"$on"
    label=$case
    [ "$case" = nobus ] && label="no accessibility bus"
    [ "$case" = registry ] && label="bus and registry, no reader"
    [ "$case" = reader ] && label="a reader listening"
    result "start to window, $label" "$on_start" ms "$off_start"
    result "start processor time, $label" "$on_cpu" ms "$off_cpu"
    result "idle processor time over ${idle_seconds} s, $label" "$on_idle" ms "$off_idle"
    result "memory, $label" "$on_memory" KiB "$off_memory"
  else
    status=1
  fi
  stop_all
done
exit $status

#!/usr/bin/env bash
# Measures korvan's processor use while it plays the screen test song with its screen in an 80x25
# tmux pane: the share of one core over a stretch of play, for the whole process and per thread.
# Usage: tools/measure_play_cpu.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
seconds=${1:-30}
build=${2:-build}
work=$(mktemp -d)
socket="$work/tmux"
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

"$build/bin/write_screen_song" "$work/song.xm"
printf 'set -g default-shell /bin/sh\nset -g status off\n' > "$work/tmux.conf"
tmux -S "$socket" -f "$work/tmux.conf" new-session -d -x 80 -y 25 -e LANG=C.UTF-8 \
    ${HOME:+-e HOME="$HOME"} ${XDG_RUNTIME_DIR:+-e XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR"} \
    "$(realpath "$build/bin/korvan") $work/song.xm 2>$work/err; sleep 600"
sleep 2
pid=$(pgrep -f "^$(realpath "$build/bin/korvan") $work/song.xm" | head -1)
ticks() { awk '{print $14 + $15}' "$1"; }
declare -A before
for t in /proc/"$pid"/task/*; do before[$t]=$(ticks "$t/stat"); done
total_before=$(ticks /proc/"$pid"/stat)
sleep "$seconds"
hz=$(getconf CLK_TCK)
for t in /proc/"$pid"/task/*; do
    name=$(cat "$t/comm")
    used=$(( $(ticks "$t/stat") - ${before[$t]:-0} ))
    awk -v u="$used" -v s="$seconds" -v hz="$hz" -v n="$name" -v t="${t##*/}" \
        'BEGIN { printf "thread %-8s %-16s %6.2f %% of one core\n", t, n, 100 * u / hz / s }'
done
used=$(( $(ticks /proc/"$pid"/stat) - total_before ))
awk -v u="$used" -v s="$seconds" -v hz="$hz" \
    'BEGIN { printf "korvan, whole process: %.2f %% of one core over %d s\n", 100 * u / hz / s, s }'
cat "$work/err"
tmux -S "$socket" send-keys Escape

#!/bin/sh
# A handful of short games of velmora-uci through the independent referee:
# against itself and, when installed, against Debian's stockfish at a weak
# setting. Fails on any illegal move, crash, hang or loss on time.
# Usage: smoke_match.sh VELMORA_UCI DATA_DIR WORK_DIR [TIME_CONTROL]
# (default 10+0.1; sanitizer builds run slower and get a longer one)
set -eu
uci=$1
data=$2
work=$3
tc=${4:-10+0.1}
referee="$(dirname "$0")/match.mjs"
mkdir -p "$work"
if [ ! -f "$work/node_modules/chess.js/package.json" ]; then
  npm install --prefix "$work" --no-save --no-audit --no-fund --silent chess.js@1.4.0 >/dev/null
fi
openings="$data/openings/c.tsv"
# The engines keep their learning file in a scratch folder of this run, with
# the shipped book beside it, so nothing learned leaks into the build tree.
engine_dir="$work/engine"
rm -rf "$engine_dir"
mkdir -p "$engine_dir"
book="$(dirname "$uci")/book.pbk"
[ -f "$book" ] && cp "$book" "$engine_dir/"
uci="$uci --engine-dir $engine_dir"
# One game per two cores, so each engine has a core while it thinks.
cores=$(nproc 2>/dev/null || echo 2)
concurrency=$((cores / 2))
[ "$concurrency" -lt 1 ] && concurrency=1
[ "$concurrency" -gt 4 ] && concurrency=4
status=0

# play LABEL FAULT_PATTERN REFEREE_ARGS...: the pattern says whose faults count
# (both sides in self-play; only ours against another engine).
play() {
  label=$1
  wanted=$2
  shift 2
  out=$(node "$referee" --modules "$work" --openings "$openings" "$@") || {
    echo "$label: referee failed"
    echo "$out"
    status=1
    return
  }
  echo "$out" | sed "s/^/$label: /"
  summary=$(echo "$out" | grep '^A: ' || true)
  if [ -z "$summary" ] || ! echo "$summary" | grep -q "$wanted"; then
    echo "$label: faults or no result"
    status=1
  fi
}

play self 'faults A 0, B 0' --a "$uci" --b "$uci" --games 4 --tc "$tc" --concurrency "$concurrency"
stockfish=$(command -v stockfish || ls /usr/games/stockfish 2>/dev/null || true)
if [ -n "$stockfish" ]; then
  play stockfish 'faults A 0,' --a "$uci" --b "$stockfish" --optB UCI_LimitStrength=true --optB UCI_Elo=1350 \
    --games 4 --tc "$tc" --concurrency "$concurrency"
fi
exit $status

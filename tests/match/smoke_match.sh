#!/bin/sh
# A handful of short games of velmora-uci through the independent referee:
# against itself and, when installed, against Debian's stockfish at a weak
# setting. Fails on any illegal move, crash, hang or loss on time.
# Usage: smoke_match.sh VELMORA_UCI SHARED_DATA_DIR WORK_DIR
set -eu
uci=$1
data=$2
work=$3
referee="$data/../tools/match.mjs"
mkdir -p "$work"
if [ ! -f "$work/node_modules/chess.js/package.json" ]; then
  npm install --prefix "$work" --no-save --no-audit --no-fund --silent chess.js@1.4.0 >/dev/null
fi
openings="$data/openings/c.tsv"
status=0

play() {
  label=$1
  shift
  out=$(node "$referee" --modules "$work" --openings "$openings" "$@") || {
    echo "$label: referee failed"
    echo "$out"
    status=1
    return
  }
  echo "$out" | sed "s/^/$label: /"
  summary=$(echo "$out" | grep '^A: ' || true)
  if [ -z "$summary" ] || ! echo "$summary" | grep -q 'faults A 0, B 0'; then
    echo "$label: faults or no result"
    status=1
  fi
}

play self --a "$uci" --b "$uci" --games 4 --tc 4+0.05 --concurrency 4
stockfish=$(command -v stockfish || ls /usr/games/stockfish 2>/dev/null || true)
if [ -n "$stockfish" ]; then
  play stockfish --a "$uci" --b "$stockfish" --optB UCI_LimitStrength=true --optB UCI_Elo=1350 \
    --games 4 --tc 4+0.05 --concurrency 4
fi
exit $status

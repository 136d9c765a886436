// One fixed-depth game played by two builds of the same engine at once: at
// every position both are asked for their move (same commands, same order),
// the game goes on with the move they agree on, and the first difference in
// the move, the score or the node count of the final line stops it. Shows that
// a change meant only to make the engine faster leaves its play unchanged.
//
// Usage:  node same_game.mjs --a "CMD" --b "CMD" [--depth 8] [--plies 120] [--moves "e2e4 e7e5"]
// Output: one line per ply, then 'identical: N plies' (exit 0) or the first difference (exit 1).
import { spawn } from 'node:child_process';

const args = { depth: 8, plies: 120, moves: '' };
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
if (!args.a || !args.b) { console.error('usage: node same_game.mjs --a CMD --b CMD [--depth N] [--plies N]'); process.exit(2); }

class Engine {
  constructor(cmd) {
    this.p = spawn('/bin/sh', ['-c', 'exec ' + cmd]);
    this.buf = ''; this.lines = []; this.waiter = null;
    this.p.stdout.on('data', d => {
      this.buf += d; let i;
      while ((i = this.buf.indexOf('\n')) >= 0) {
        const l = this.buf.slice(0, i).trim(); this.buf = this.buf.slice(i + 1);
        this.lines.push(l); if (this.waiter) this.waiter();
      }
    });
    this.p.on('exit', () => { this.dead = true; if (this.waiter) this.waiter(); });
  }
  send(s) { this.p.stdin.write(s + '\n'); }
  // The lines up to and including the first that starts with prefix.
  async until(prefix) {
    const out = [];
    for (;;) {
      while (this.lines.length) { const l = this.lines.shift(); out.push(l); if (l.startsWith(prefix)) return out; }
      if (this.dead) throw new Error('engine exited');
      await new Promise(r => { this.waiter = r; });
      this.waiter = null;
    }
  }
}

// The move, and the score and nodes of the last 'info' line with a score.
function summary(lines) {
  const best = lines[lines.length - 1].split(/\s+/)[1];
  let score = '', nodes = '';
  for (const l of lines) {
    const w = l.split(/\s+/);
    const s = w.indexOf('score'), n = w.indexOf('nodes');
    if (w[0] === 'info' && s >= 0) { score = w.slice(s + 1, s + 3).join(' '); if (n >= 0) nodes = w[n + 1]; }
  }
  return { best, score, nodes };
}

const engines = [new Engine(args.a), new Engine(args.b)];
for (const e of engines) { e.send('uci'); await e.until('uciok'); e.send('setoption name Ponder value false'); e.send('isready'); await e.until('readyok'); }
const moves = args.moves ? args.moves.split(/\s+/) : [];
let ply = 0;
for (; ply < Number(args.plies); ++ply) {
  const position = 'position startpos' + (moves.length ? ' moves ' + moves.join(' ') : '');
  const answers = [];
  for (const e of engines) { e.send(position); e.send('go depth ' + args.depth); answers.push(summary(await e.until('bestmove'))); }
  const [a, b] = answers;
  console.log(`${ply + 1}. ${a.best} (${a.score}, ${a.nodes} nodes)` + (JSON.stringify(a) === JSON.stringify(b) ? '' : `  vs  ${b.best} (${b.score}, ${b.nodes} nodes)`));
  if (JSON.stringify(a) !== JSON.stringify(b)) {
    console.log(`different at ply ${ply + 1}`);
    for (const e of engines) e.send('quit');
    process.exit(1);
  }
  if (!a.best || a.best === '(none)' || a.best === '0000') break;
  moves.push(a.best);
}
console.log(`identical: ${ply} plies at depth ${args.depth}`);
for (const e of engines) e.send('quit');

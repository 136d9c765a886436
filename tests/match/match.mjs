// A small UCI match runner with an independent referee (chess.js).
// Plays games between two UCI engines, alternating colours, from opening lines or the start position,
// with a Fischer clock; reports illegal moves, time losses, crashes and hangs as faults.
//
// Setup once:   mkdir -p /tmp/matchtool && cd /tmp/matchtool && npm init -y >/dev/null && npm install chess.js@1.4.0
// Usage:        node match.mjs --a "CMD" --b "CMD" [--games 20] [--tc 10+0.1] [--concurrency 4]
//                 [--openings FILE.tsv|FILE.pgn] [--plies 8] [--pgn OUT.pgn] [--optA Name=Value] [--optB Name=Value]
//                 [--modules /tmp/matchtool]
// Example:      node tests/match/match.mjs --a ./build/tools/velmora-uci --b /usr/games/stockfish --optB "UCI_LimitStrength=true" \
//                 --optB "UCI_Elo=1800" --games 40 --tc 10+0.1 --openings data/openings/c.tsv
// Output: one line per game, then 'A: W wins, L losses, D draws, score S%, elo DIFF +/- ERR; faults A F, B F'.
import { spawn } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const args = { games: 20, tc: '10+0.1', concurrency: 4, plies: 8, optA: [], optB: [], modules: '/tmp/matchtool' };
for (let i = 2; i < process.argv.length; i += 2) {
  const k = process.argv[i].replace(/^--/, ''), v = process.argv[i + 1];
  if (k === 'optA' || k === 'optB') args[k].push(v); else args[k] = v;
}
if (!args.a || !args.b) { console.error('usage: node match.mjs --a CMD --b CMD [options]; see the head of this file'); process.exit(2); }
const { Chess } = createRequire(args.modules + '/')('chess.js');
const [base, inc] = args.tc.split('+').map(Number);

function openingLines() {
  if (!args.openings) return [[]];
  const text = readFileSync(args.openings, 'utf8');
  const lines = args.openings.endsWith('.tsv')
    ? text.split('\n').slice(1).map(l => l.split('\t')[2]).filter(Boolean)
    : text.split(/\n\s*\n/).filter(b => !b.trim().startsWith('[')).map(b => b.replace(/\{[^}]*\}/g, ''));
  const out = [];
  for (const l of lines) {
    const c = new Chess(); const sans = l.replace(/\d+\.(\.\.)?/g, ' ').split(/\s+/).filter(t => t && !/^(1-0|0-1|1\/2-1\/2|\*)$/.test(t));
    const uci = [];
    try { for (const s of sans.slice(0, Number(args.plies))) { const m = c.move(s); uci.push(m.from + m.to + (m.promotion || '')); } } catch { continue; }
    if (uci.length) out.push(uci);
  }
  return out.length ? out : [[]];
}

class Engine {
  constructor(cmd, opts) { this.cmd = cmd; this.opts = opts; this.buf = ''; this.waiters = []; this.dead = false; }
  start() {
    this.p = spawn('/bin/sh', ['-c', 'exec ' + this.cmd]);
    this.p.stdout.on('data', d => { this.buf += d; let i; while ((i = this.buf.indexOf('\n')) >= 0) { const l = this.buf.slice(0, i).trim(); this.buf = this.buf.slice(i + 1); for (const w of [...this.waiters]) w(l); } });
    this.p.on('exit', () => { this.dead = true; for (const w of [...this.waiters]) w(null); });
    this.p.stdin.on('error', () => {});
    this.send('uci'); return this.wait(l => l === 'uciok', 10000).then(() => { for (const o of this.opts) { const [n, v] = o.split('='); this.send(`setoption name ${n} value ${v}`); } this.send('isready'); return this.wait(l => l === 'readyok', 10000); });
  }
  send(s) { if (!this.dead) this.p.stdin.write(s + '\n'); }
  wait(pred, ms) {
    return new Promise(res => {
      const t = setTimeout(() => { this.waiters = this.waiters.filter(x => x !== w); res(undefined); }, ms);
      const w = l => { if (l === null || pred(l)) { clearTimeout(t); this.waiters = this.waiters.filter(x => x !== w); res(l); } };
      this.waiters.push(w);
    });
  }
  stop() { this.send('quit'); setTimeout(() => { try { this.p.kill('SIGKILL'); } catch {} }, 500); }
}

async function playGame(n, opening, aWhite) {
  const eng = { w: new Engine(aWhite ? args.a : args.b, aWhite ? args.optA : args.optB), b: new Engine(aWhite ? args.b : args.a, aWhite ? args.optB : args.optA) };
  const name = side => ((side === 'w') === aWhite ? 'A' : 'B');
  const ready = await Promise.all([eng.w.start(), eng.b.start()]);
  const c = new Chess(); const moves = [];
  for (const u of opening) { c.move({ from: u.slice(0, 2), to: u.slice(2, 4), promotion: u[4] }); moves.push(u); }
  const clock = { w: base * 1000, b: base * 1000 };
  let result = null, reason = '', fault = null;
  if (ready.some(r => r === undefined || r === null)) { result = '*'; reason = 'engine did not start'; fault = ready[0] ? name('b') : name('w'); }
  while (!result) {
    const side = c.turn(), e = eng[side];
    e.send('position startpos' + (moves.length ? ' moves ' + moves.join(' ') : ''));
    e.send(`go wtime ${Math.max(1, Math.round(clock.w))} btime ${Math.max(1, Math.round(clock.b))} winc ${inc * 1000} binc ${inc * 1000}`);
    const t0 = Date.now();
    const line = await e.wait(l => l.startsWith('bestmove'), clock[side] + 5000);
    const used = Date.now() - t0;
    if (!line) { result = side === 'w' ? '0-1' : '1-0'; reason = e.dead ? 'crashed' : 'hung'; fault = name(side); break; }
    clock[side] -= used;
    if (clock[side] < -100) { result = side === 'w' ? '0-1' : '1-0'; reason = 'lost on time'; fault = name(side); break; }
    clock[side] += inc * 1000;
    const u = line.split(/\s+/)[1];
    let m = null; try { m = c.move({ from: u.slice(0, 2), to: u.slice(2, 4), promotion: u[4] }); } catch {}
    if (!m) { result = side === 'w' ? '0-1' : '1-0'; reason = 'illegal move ' + u; fault = name(side); break; }
    moves.push(u);
    if (c.isCheckmate()) { result = side === 'w' ? '1-0' : '0-1'; reason = 'mate'; }
    else if (c.isStalemate()) { result = '1/2-1/2'; reason = 'stalemate'; }
    else if (c.isInsufficientMaterial()) { result = '1/2-1/2'; reason = 'insufficient material'; }
    else if (c.isThreefoldRepetition()) { result = '1/2-1/2'; reason = 'repetition'; }
    else if (c.isDrawByFiftyMoves()) { result = '1/2-1/2'; reason = 'fifty moves'; }
    else if (moves.length > 600) { result = '1/2-1/2'; reason = 'move limit'; }
  }
  eng.w.stop(); eng.b.stop();
  const pgn = `[Event "match"]\n[Round "${n}"]\n[White "${name('w')}"]\n[Black "${name('b')}"]\n[Result "${result}"]\n[Termination "${reason}"]\n\n${c.pgn({ maxWidth: 79 }).split('\n\n').pop()} ${result}\n`;
  return { n, result, reason, fault, aWhite, pgn };
}

const openings = openingLines(); const jobs = [];
for (let i = 0; i < Number(args.games); i++) jobs.push([i + 1, openings[Math.floor(i / 2) % openings.length], i % 2 === 0]);
const results = []; let next = 0;
async function worker() { while (next < jobs.length) { const j = jobs[next++]; const r = await playGame(...j); results.push(r);
  console.log(`game ${r.n}: A ${r.aWhite ? 'white' : 'black'} ${r.result} (${r.reason})${r.fault ? ' FAULT ' + r.fault : ''}`); } }
await Promise.all(Array.from({ length: Number(args.concurrency) }, worker));
let w = 0, l = 0, d = 0, fa = 0, fb = 0;
for (const r of results) {
  if (r.fault === 'A') fa++; if (r.fault === 'B') fb++;
  if (r.result === '1/2-1/2') d++; else if (r.result === '*') continue;
  else if ((r.result === '1-0') === r.aWhite) w++; else l++;
}
const nGames = w + l + d, s = nGames ? (w + d / 2) / nGames : 0.5;
const clampS = Math.min(Math.max(s, 0.001), 0.999), elo = -400 * Math.log10(1 / clampS - 1);
const sd = nGames ? Math.sqrt((w * (1 - s) ** 2 + l * s ** 2 + d * (0.5 - s) ** 2) / nGames / nGames) : 0;
const err = 400 / Math.log(10) * 1.96 * sd / (clampS * (1 - clampS));
if (args.pgn) writeFileSync(args.pgn, results.sort((x, y) => x.n - y.n).map(r => r.pgn).join('\n'));
console.log(`A: ${w} wins, ${l} losses, ${d} draws, score ${(100 * s).toFixed(1)}%, elo ${elo.toFixed(0)} +/- ${err.toFixed(0)}; faults A ${fa}, B ${fb}`);
process.exit(0);

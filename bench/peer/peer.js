// The side-by-side run of our flowchart runtime and inkjs 2.4 on the same generated story at
// N = 100, 1,000 and 10,000 scenes: both run interleaved, round after round, and the table gives
// inkjs's figure ÷ ours (so above 1 means ours is faster or smaller), with each aim checked.
//
//   node peer.js BUILD_DIR [ROUNDS]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync, spawnSync } = require('child_process');

const here = __dirname;
const build = path.resolve(process.argv[2] || 'build/release');
const rounds = Number(process.argv[3] || 9);
const peerFlow = path.join(build, 'bench/peer/peer_flow');
const storyctl = path.join(build, 'tools/storyctl/storyctl');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tb-peer-'));
const sizes = [100, 1000, 10000];
const repeatsFor = { 100: 15, 1000: 7, 10000: 3 };

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function runJson(command, args) {
  const out = execFileSync(command, args, { encoding: 'utf8', maxBuffer: 1 << 26 });
  return JSON.parse(out.trim().split('\n').pop());
}

// Wall and CPU milliseconds of a whole process, standard input from a file, and its output. The
// CPU time comes from peer_flow, which runs the process and reads its resource use.
function processTimes(command, args, inputFile) {
  const input = inputFile ? fs.readFileSync(inputFile) : undefined;
  const start = process.hrtime.bigint();
  const result = spawnSync(peerFlow, ['--time', command, ...args], { input, maxBuffer: 1 << 28 });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  const times = /cpu ([0-9.]+)\s*$/.exec(result.stderr.toString('utf8'));
  return [ms, times ? Number(times[1]) : NaN, result.stdout.toString('utf8')];
}

// storyctl play as it times its phases itself (--timings): choices from the file, what it says
// into /dev/null, which takes every write it makes (so output that is not buffered still shows)
// and leaves out what a file system or a reading process would add.
function storyctlPhases(chapter, choices) {
  const input = fs.openSync(choices, 'r');
  const result = spawnSync(storyctl, ['play', '--timings', chapter], { stdio: [input, 'ignore', 'pipe'] });
  fs.closeSync(input);
  const stderr = result.stderr.toString('utf8');
  const m = /timings: setup ([0-9.]+) ms, load ([0-9.]+) ms, play ([0-9.]+) ms/.exec(stderr);
  if (!m) throw new Error(`storyctl play --timings printed no timings: ${stderr}`);
  return { setup: Number(m[1]), load: Number(m[2]), play: Number(m[3]) };
}

function fastest(values) {
  return Math.min(...values);
}

// Every figure of a list of runs' JSON lines, taken by `stat` (median or fastest).
function statOf(runs, stat) {
  const keys = Object.keys(runs[0]).filter((k) => typeof runs[0][k] === 'number');
  const out = { ...runs[0] };
  for (const k of keys) out[k] = stat(runs.map((r) => r[k]));
  return out;
}

// storyctl's start-up on its own: the whole process on a one-scene chapter, which loads and plays
// in microseconds. Taken off storyctl's figures below, so its play is set against the runtime's
// load and loop, and the start-up is reported beside them. It is timed again in every round, next
// to the play it is taken off: on a machine whose load drifts, a start-up timed minutes before
// would be taken off under other conditions.
execFileSync('node', [path.join(here, 'generate.js'), '1', work]);
const oneScene = path.join(work, 'chapter-1.json');
const startupMs = [];
const startupCpuMs = [];
for (let r = 0; r < Math.max(rounds, 5); ++r) {
  const [ms, cpuMs] = processTimes(storyctl, ['play', oneScene]);
  startupMs.push(ms);
  startupCpuMs.push(cpuMs);
}
const samples = [];
let transcriptsMatch = true;
// Each round plays every size, so that the rounds of one size are spread over the whole run: the
// machine's slow spells last seconds, and rounds of one size taken back to back can all fall into
// one.
for (const n of sizes) {
  execFileSync('node', [path.join(here, 'generate.js'), String(n), work]);
  fs.writeFileSync(path.join(work, `choices-${n}.txt`), '1\n'.repeat(n - 1));
  samples.push({
    n, ours: [], ink: [], oursRss: [], inkRss: [], storyctlMs: [], storyctlCpuMs: [],
    roundStartupMs: [], roundStartupCpuMs: [],
    // storyctl's play as it times it, beside the runtime's loop run the same way: one load and
    // one play in a fresh process (peer_flow --once), the two taken in turns.
    storyctlOwnPlayMs: [], onceLoopMs: [], storyctlLoadMs: [],
    inkProcessMs: [], inkProcessCpuMs: [], storyctlText: '',
  });
}
for (let r = 0; r < rounds; ++r) {
  for (const sample of samples) {
    const n = sample.n;
    const chapter = path.join(work, `chapter-${n}.json`);
    const story = path.join(work, `story-${n}.ink.json`);
    const choices = path.join(work, `choices-${n}.txt`);
    const repeats = String(repeatsFor[n]);
    sample.ours.push(runJson(peerFlow, [chapter, String(n), repeats, path.join(work, `ours-${n}.txt`)]));
    sample.ink.push(
      runJson('node', [path.join(here, 'ink-run.js'), story, String(n), repeats,
        path.join(work, `ink-${n}.txt`)]),
    );
    const [upMs, upCpuMs] = processTimes(storyctl, ['play', oneScene]);
    sample.roundStartupMs.push(upMs);
    sample.roundStartupCpuMs.push(upCpuMs);
    const [ctlMs, ctlCpuMs, ctlOut] = processTimes(storyctl, ['play', chapter], choices);
    sample.storyctlMs.push(ctlMs);
    sample.storyctlCpuMs.push(ctlCpuMs);
    sample.storyctlText = ctlOut;
    for (let pair = 0; pair < 3; ++pair) {
      const once = () => sample.onceLoopMs.push(runJson(peerFlow, [chapter, String(n), '--once']).once_play_ms);
      if (pair % 2 === 0) once();
      const phases = storyctlPhases(chapter, choices);
      sample.storyctlOwnPlayMs.push(phases.play);
      sample.storyctlLoadMs.push(phases.load);
      if (pair % 2 === 1) once();
    }
    const [inkMs, inkCpuMs] = processTimes('node', [path.join(here, 'ink-play.js'), story, String(n)]);
    sample.inkProcessMs.push(inkMs);
    sample.inkProcessCpuMs.push(inkCpuMs);
    sample.oursRss.push(runJson(peerFlow, [chapter, String(n), '--memory']).peak_rss_mib);
    sample.inkRss.push(runJson('node', [path.join(here, 'ink-run.js'), story, String(n), '--memory']).peak_rss_mib);
  }
}
for (const sample of samples) {
  const n = sample.n;
  const oursText = fs.readFileSync(path.join(work, `ours-${n}.txt`));
  const inkText = fs.readFileSync(path.join(work, `ink-${n}.txt`));
  sample.same = Buffer.compare(oursText, inkText) === 0;
  // storyctl says the same lines; it adds its save points and why it stopped.
  const storyctlLines = sample.storyctlText
    .split('\n')
    .filter((l) => l !== '' && !l.startsWith('[saved') && !l.startsWith('[no more choices'))
    .join('\n') + '\n';
  sample.storyctlSame = storyctlLines === inkText.toString('utf8');
  sample.bytes = oursText.length;
  transcriptsMatch = transcriptsMatch && sample.same && sample.storyctlSame;
}
fs.rmSync(work, { recursive: true, force: true });

// Every timed figure is the fastest of the rounds; the medians follow for comparison. On this
// machine a process's memory runs, at random, at full speed or up to twice as slowly throughout:
// in one peer_flow process the loop played 1,000 scenes in 2.2 ms while the headless player, on
// an engine of its own, took 5.3 ms (2.6 ms when both land well); the same storyctl binary on the
// same input, one run after the other, played in 2.8 or 5.3 ms. A median of the rounds then
// tells where the memory landed more than what the code costs; the fastest round shows the code's
// own cost, for both runtimes alike. Within a round, each figure is the median of its repeats.
//
// storyctl's play is set against the runtime's loop as both run once in a fresh process
// (storyctl's own timing of its play ÷ peer_flow --once), so that what is compared is what
// storyctl adds to the loop: the headless player, the game's commands on a terminal, the output.
// The whole process less its start-up is shown beside the runtime's load and loop too: that one
// load runs on memory the process has not touched before, where the runtime's load figure is
// taken on loads that reuse what the one before freed (peer_flow's first load has little to
// reuse).
function summarize(sample, stat) {
  return {
    n: sample.n,
    ours: { ...statOf(sample.ours, stat), peak_rss_mib: median(sample.oursRss) },
    ink: { ...statOf(sample.ink, stat), peak_rss_mib: median(sample.inkRss) },
    storyctlMs: stat(sample.storyctlMs),
    storyctlCpuMs: stat(sample.storyctlCpuMs),
    startupMs: stat(sample.roundStartupMs),
    startupCpuMs: stat(sample.roundStartupCpuMs),
    storyctlOwnPlayMs: stat(sample.storyctlOwnPlayMs),
    onceLoopMs: stat(sample.onceLoopMs),
    storyctlLoadMs: stat(sample.storyctlLoadMs),
    inkProcessMs: stat(sample.inkProcessMs),
    inkProcessCpuMs: stat(sample.inkProcessCpuMs),
    same: sample.same,
    storyctlSame: sample.storyctlSame,
    bytes: sample.bytes,
  };
}
const rows = samples.map((sample) => summarize(sample, fastest));
const medianRows = samples.map((sample) => summarize(sample, median));

// The process less its start-up, or nothing where the process took no longer than the start-up
// timed in its rounds: a short chapter's play is smaller than the start-up's own spread.
const storyctlPlayMs = (r) => (r.storyctlMs > r.startupMs ? r.storyctlMs - r.startupMs : null);
const storyctlPlayCpuMs = (r) =>
  r.storyctlCpuMs > r.startupCpuMs ? r.storyctlCpuMs - r.startupCpuMs : null;
const overPlay = (ms, base) => (ms === null ? '—' : (ms / base).toFixed(2));
const ownPlayRatio = (r) => r.storyctlOwnPlayMs / r.onceLoopMs;
const x = (a, b) => `${(a / b).toFixed(1)}×`;
const f = (v, d = 2) => v.toFixed(d);

function printRatios(table) {
  console.log('| N | load | restore | play | save | save bytes (ours / inkjs) | peak RSS MiB (ours / inkjs) | headless player ÷ loop | storyctl play ÷ loop (once each) | storyctl process less start-up ÷ (load + loop) | ÷ (first load + loop) | storyctl play vs inkjs process | transcripts |');
  console.log('|---|---|---|---|---|---|---|---|---|---|---|---|---|');
  for (const r of table) {
    const o = r.ours;
    const i = r.ink;
    console.log(
      `| ${r.n} | ${x(i.load_ms, o.load_ms)} | ${x(i.restore_ms, o.restore_ms)} | ${x(i.play_ms, o.play_ms)} | ` +
        `${x(i.save_ms, o.save_ms)} | ${o.save_bytes} / ${i.save_bytes} | ${f(o.peak_rss_mib, 0)} / ${f(i.peak_rss_mib, 0)} | ` +
        `${f(o.player_ms / o.play_ms, 2)} | ${f(ownPlayRatio(r), 2)} | ${overPlay(storyctlPlayMs(r), o.load_ms + o.play_ms)} | ` +
        `${overPlay(storyctlPlayMs(r), o.first_load_ms + o.play_ms)} | ${x(r.inkProcessMs, r.storyctlMs)} faster | ` +
        `${r.same && r.storyctlSame ? 'identical' : 'DIFFER'} (${r.bytes} B) |`,
    );
  }
}

console.log(`inkjs 2.4 (node ${process.version}) vs our runtime; inkjs ÷ ours, the fastest of ${rounds} interleaved rounds (medians of the rounds further down)`);
console.log('');
console.log(`storyctl start-up (the whole process on a one-scene chapter): ${fastest(startupMs).toFixed(1)} ms before the rows; each row takes off the start-up timed in its own rounds (start-up ms), and shows — where the process took no longer than that`);
console.log('');
printRatios(rows);
console.log('');
console.log('| N | ours: load ms | first load ms | restore ms | play ms | save ms | player ms | once: play ms | storyctl: load ms | play ms | process ms | start-up ms | inkjs: load ms | restore ms | play ms | save ms | process ms |');
console.log('|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|');
for (const r of rows) {
  const o = r.ours;
  const i = r.ink;
  console.log(
    `| ${r.n} | ${f(o.load_ms)} | ${f(o.first_load_ms)} | ${f(o.restore_ms, 3)} | ${f(o.play_ms)} | ${f(o.save_ms, 3)} | ${f(o.player_ms)} | ` +
      `${f(r.onceLoopMs)} | ${f(r.storyctlLoadMs)} | ${f(r.storyctlOwnPlayMs)} | ${f(r.storyctlMs, 1)} | ${f(r.startupMs, 1)} | ` +
      `${f(i.load_ms)} | ${f(i.restore_ms, 3)} | ${f(i.play_ms)} | ${f(i.save_ms, 3)} | ${f(r.inkProcessMs, 1)} |`,
  );
}

// The same on CPU time, which the machine's other work disturbs less.
console.log('');
console.log(`CPU time (storyctl start-up ${fastest(startupCpuMs).toFixed(1)} ms before the rows; ${rows.map((r) => `${r.startupCpuMs.toFixed(1)} ms`).join(', ')} in the rounds of each N, taken off its play below)`);
console.log('');
console.log('| N | load | restore | play | save | headless player ÷ loop | storyctl process less start-up ÷ (load + loop) | ÷ (first load + loop) | storyctl play vs inkjs process |');
console.log('|---|---|---|---|---|---|---|---|---|');
for (const r of rows) {
  const o = r.ours;
  const i = r.ink;
  console.log(
    `| ${r.n} | ${x(i.load_cpu_ms, o.load_cpu_ms)} | ${x(i.restore_cpu_ms, o.restore_cpu_ms)} | ` +
      `${x(i.play_cpu_ms, o.play_cpu_ms)} | ${x(i.save_cpu_ms, o.save_cpu_ms)} | ` +
      `${f(o.player_cpu_ms / o.play_cpu_ms, 2)} | ${overPlay(storyctlPlayCpuMs(r), o.load_cpu_ms + o.play_cpu_ms)} | ` +
      `${overPlay(storyctlPlayCpuMs(r), o.first_load_cpu_ms + o.play_cpu_ms)} | ` +
      `${x(r.inkProcessCpuMs, r.storyctlCpuMs)} less |`,
  );
}

console.log('');
console.log(`Medians of the ${rounds} rounds, for comparison`);
console.log('');
printRatios(medianRows);

// The aims, on wall time and on CPU time.
const at = (n) => rows.find((r) => r.n === n);
const cpuAims = [
  ['load ≥ 10× inkjs at N = 1,000 and 10,000', [1000, 10000].every((n) => at(n).ink.load_cpu_ms / at(n).ours.load_cpu_ms >= 10)],
  ['restore ≥ 10× inkjs at every N', rows.every((r) => r.ink.restore_cpu_ms / r.ours.restore_cpu_ms >= 10)],
  ['headless player within 1.5× of the runtime loop at every N', rows.every((r) => r.ours.player_cpu_ms <= 1.5 * r.ours.play_cpu_ms)],
  ['play ≥ 30× inkjs at every N', rows.every((r) => r.ink.play_cpu_ms / r.ours.play_cpu_ms >= 30)],
];
const cpuMet = new Map(cpuAims);
const aims = [
  ['load ≥ 10× inkjs at N = 1,000 and 10,000', [1000, 10000].every((n) => at(n).ink.load_ms / at(n).ours.load_ms >= 10)],
  ['restore ≥ 10× inkjs at every N', rows.every((r) => r.ink.restore_ms / r.ours.restore_ms >= 10)],
  ['headless player within 1.5× of the runtime loop at every N', rows.every((r) => r.ours.player_ms <= 1.5 * r.ours.play_ms)],
  ['storyctl play within 1.5× of the runtime loop at every N (one play each, in a fresh process)', rows.every((r) => ownPlayRatio(r) <= 1.5)],
  ['save no larger than inkjs\'s at N = 1,000', at(1000).ours.save_bytes <= at(1000).ink.save_bytes],
  ['save under 1 ms at every N', rows.every((r) => r.ours.save_ms < 1)],
  ['peak RSS at N = 10,000 at most a quarter of inkjs\'s', at(10000).ours.peak_rss_mib <= at(10000).ink.peak_rss_mib / 4],
  ['peak RSS at N = 1,000 no more than the 29 MiB measured before this work', at(1000).ours.peak_rss_mib <= 29],
  ['play ≥ 30× inkjs at every N', rows.every((r) => r.ink.play_ms / r.ours.play_ms >= 30)],
  ['transcripts byte-identical (headless player, storyctl, inkjs)', transcriptsMatch],
];
console.log('');
console.log('wall    CPU');
for (const [name, met] of aims) {
  const cpu = cpuMet.has(name) ? (cpuMet.get(name) ? 'met    ' : 'NOT MET') : '       ';
  console.log(`${met ? "met    " : "NOT MET"} ${cpu}  ${name}`);
}
process.exitCode = transcriptsMatch ? 0 : 1;

// Plays a compiled ink story the way the flowchart peer benchmark plays our chapter, and prints
// its figures as one JSON line: load, play, save and restore times (median milliseconds), the
// save's size and the process's peak resident memory.
//
//   node ink-run.js STORY.ink.json SCENES REPEATS TRANSCRIPT
//   node ink-run.js STORY.ink.json SCENES --memory   one load, play, save and restore: peak memory
// The play goes through every scene once, always taking the first option, and stops at the last
// scene's options; the transcript has each said line, each shown option ("  1. text") and each
// choice ("> text").
'use strict';
const fs = require('fs');
const { Story } = require('inkjs');

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Wall and CPU milliseconds (the CPU time of the whole process, its collector's threads too).
let lastCpuMs = 0;
function timed(fn) {
  const cpuStart = process.cpuUsage();
  const start = process.hrtime.bigint();
  const result = fn();
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  const cpu = process.cpuUsage(cpuStart);
  lastCpuMs = (cpu.user + cpu.system) / 1e3;
  return [ms, result];
}

// Runs fn, adding its wall and CPU milliseconds to the lists; returns what fn returned.
function measure(walls, cpus, fn) {
  const [ms, result] = timed(fn);
  walls.push(ms);
  cpus.push(lastCpuMs);
  return result;
}

// Continues to the next choices, writing what a player reads.
function sayLines(story, write) {
  while (story.canContinue) {
    const line = story.Continue().replace(/\n$/, '');
    if (line.length > 0) write(line);
  }
}

function showOptions(story, write) {
  story.currentChoices.forEach((choice, i) => write(`  ${i + 1}. ${choice.text}`));
}

// Plays the whole story; returns the state saved on entering the last scene.
function play(story, scenes, write) {
  let saved = null;
  for (let scene = 0; scene < scenes; ++scene) {
    if (scene === scenes - 1) saved = story.state.toJson();
    sayLines(story, write);
    showOptions(story, write);
    if (scene + 1 < scenes) {
      write(`> ${story.currentChoices[0].text}`);
      story.ChooseChoiceIndex(0);
    }
  }
  return saved;
}

// The memory a game needs for the story: one load, one play, one save and one restore.
// This process's own peak, VmHWM: resourceUsage().maxRSS also counts the image the process had
// before its exec, so a child of a large process (the node that runs the benchmark) would report
// the parent's memory as its own.
function peakRssMib() {
  const hwm = /^VmHWM:\s+(\d+) kB$/m.exec(fs.readFileSync('/proc/self/status', 'utf8'));
  if (!hwm) throw new Error('no VmHWM in /proc/self/status');
  return Number(hwm[1]) / 1024;
}

function measureMemory(text, scenes) {
  const story = new Story(text);
  const saved = play(story, scenes, () => {});
  story.state.toJson();
  story.state.LoadJson(saved);
  story.ContinueMaximally();
  console.log(
    JSON.stringify({ runtime: 'inkjs', scenes, peak_rss_mib: peakRssMib() }),
  );
}

function main() {
  const [file, scenesText, repeatsText, transcriptPath] = process.argv.slice(2);
  const scenes = Number(scenesText);
  const text = fs.readFileSync(file, 'utf8');
  if (repeatsText === '--memory') {
    measureMemory(text, scenes);
    return;
  }
  const repeats = Number(repeatsText);

  const loads = [];
  const loadCpus = [];
  let story = null;
  for (let i = 0; i < repeats; ++i) {
    story = measure(loads, loadCpus, () => new Story(text));
  }

  const lines = [];
  let saved = play(story, scenes, (line) => lines.push(line));
  fs.writeFileSync(transcriptPath, lines.join('\n') + '\n');
  const plays = [];
  const playCpus = [];
  for (let i = 0; i < repeats; ++i) {
    story.ResetState();
    saved = measure(plays, playCpus, () => play(story, scenes, () => {}));
  }

  // The save as the game would make it on entering the last scene.
  story.state.LoadJson(saved);
  const saves = [];
  const saveCpus = [];
  for (let i = 0; i < repeats * 5; ++i) {
    measure(saves, saveCpus, () => story.state.toJson());
  }
  // A restore resumes the scene up to its options, as ours does.
  const restores = [];
  const restoreCpus = [];
  for (let i = 0; i < repeats * 5; ++i) {
    measure(restores, restoreCpus, () => {
      story.state.LoadJson(saved);
      story.ContinueMaximally();
    });
  }
  console.log(
    JSON.stringify({
      runtime: 'inkjs',
      scenes,
      load_ms: median(loads),
      play_ms: median(plays),
      lines: lines.length,
      save_ms: median(saves),
      save_bytes: Buffer.byteLength(saved, 'utf8'),
      restore_ms: median(restores),
      load_cpu_ms: median(loadCpus),
      play_cpu_ms: median(playCpus),
      save_cpu_ms: median(saveCpus),
      restore_cpu_ms: median(restoreCpus),
    }),
  );
}

main();

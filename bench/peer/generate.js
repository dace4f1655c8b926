// Writes one synthetic story of N scenes twice, as an ink script (compiled to ink's JSON with the
// inkjs compiler) and as a Talebound chapter, so that both runtimes say exactly the same lines.
// Every knot counts its visits, as our blocks count their runs. Each scene: a save point, nine said lines with a text and an integer variable substituted, a
// stat change, a conditional line, and three options to the next scene, the middle one guarded.
//
//   node generate.js N OUTDIR   → OUTDIR/story-N.ink, story-N.ink.json, chapter-N.json
'use strict';
const fs = require('fs');
const path = require('path');
const { Compiler, CompilerOptions } = require('inkjs/full');

const LinesPerScene = 9;

function sceneName(i) {
  return `Scene${i}`;
}

function inkScript(scenes) {
  const out = ['VAR name = "Mira"', 'VAR courage = 0', `-> ${sceneName(0)}`, ''];
  for (let i = 0; i < scenes; ++i) {
    const next = sceneName(i + 1 < scenes ? i + 1 : 0);
    out.push(`=== ${sceneName(i)} ===`);
    for (let line = 0; line < LinesPerScene; ++line) {
      out.push(`{name} walks through scene ${i}, line ${line}, with {courage} courage.`);
    }
    out.push('~ courage = courage + 1');
    out.push('{courage >= 1: {name} feels braver.}');
    out.push(`+ [Option 0 to ${next}] -> ${next}`);
    out.push(`+ {courage >= 1} [Option 1 to ${next}] -> ${next}`);
    out.push(`+ [Option 2 to ${next}] -> ${next}`);
    out.push('');
  }
  return out.join('\n');
}

function chapter(scenes) {
  const say = (text) => ({ type: 'Say', text, waitForClick: false, fadeWhenDone: false });
  const blocks = [];
  for (let i = 0; i < scenes; ++i) {
    const next = sceneName(i + 1 < scenes ? i + 1 : 0);
    const commands = [{ type: 'SavePoint', key: `s${i}` }];
    for (let line = 0; line < LinesPerScene; ++line) {
      commands.push(say(`{$name} walks through scene ${i}, line ${line}, with {$courage} courage.`));
    }
    commands.push({ type: 'SetVariable', variable: 'courage', op: '+=', value: 1 });
    commands.push({ type: 'If', variable: 'courage', compare: '>=', value: 1 });
    commands.push(say('{$name} feels braver.'));
    commands.push({ type: 'End' });
    commands.push({ type: 'Menu', text: `Option 0 to ${next}`, targetBlock: next });
    commands.push({ type: 'If', variable: 'courage', compare: '>=', value: 1 });
    commands.push({ type: 'Menu', text: `Option 1 to ${next}`, targetBlock: next });
    commands.push({ type: 'End' });
    commands.push({ type: 'Menu', text: `Option 2 to ${next}`, targetBlock: next });
    blocks.push({ name: sceneName(i), commands });
  }
  return {
    format: 1,
    name: 'generated',
    startBlock: sceneName(0),
    variables: [
      { key: 'name', type: 'text', value: 'Mira' },
      { key: 'courage', type: 'integer', value: 0 },
    ],
    blocks,
  };
}

function main() {
  const scenes = Number(process.argv[2]);
  const outDir = process.argv[3];
  if (!Number.isInteger(scenes) || scenes < 1 || !outDir) {
    console.error('usage: node generate.js SCENES OUTDIR');
    process.exit(2);
  }
  fs.mkdirSync(outDir, { recursive: true });
  const ink = inkScript(scenes);
  fs.writeFileSync(path.join(outDir, `story-${scenes}.ink`), ink);
  // Every knot counts its visits, as every block of ours counts its runs (and saves the counts).
  const options = new CompilerOptions();
  options.countAllVisits = true;
  const compiler = new Compiler(ink, options);
  const story = compiler.Compile();
  if (compiler.errors.length > 0) {
    console.error(compiler.errors.join('\n'));
    process.exit(1);
  }
  fs.writeFileSync(path.join(outDir, `story-${scenes}.ink.json`), story.ToJson());
  fs.writeFileSync(path.join(outDir, `chapter-${scenes}.json`), JSON.stringify(chapter(scenes)));
}

main();

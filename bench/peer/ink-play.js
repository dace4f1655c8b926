// The inkjs counterpart of `storyctl play`: loads a compiled story and plays it in one process,
// always taking the first option, writing what a player reads to standard output.
//
//   node ink-play.js STORY.ink.json SCENES
'use strict';
const fs = require('fs');
const { Story } = require('inkjs');

const [file, scenesText] = process.argv.slice(2);
const scenes = Number(scenesText);
const story = new Story(fs.readFileSync(file, 'utf8'));
const out = [];
for (let scene = 0; scene < scenes; ++scene) {
  while (story.canContinue) out.push(story.Continue().replace(/\n$/, ''));
  story.currentChoices.forEach((choice, i) => out.push(`  ${i + 1}. ${choice.text}`));
  if (scene + 1 < scenes) {
    out.push(`> ${story.currentChoices[0].text}`);
    story.ChooseChoiceIndex(0);
  }
}
process.stdout.write(out.join('\n') + '\n');

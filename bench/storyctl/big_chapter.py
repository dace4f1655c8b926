#!/usr/bin/env python3
"""Writes one large chapter for measuring storyctl: SCENES scenes, each a save point, ten said
lines with a variable substituted, a stat change and three options to the next scene.

    python3 bench/storyctl/big_chapter.py SCENES OUT.json

About 1,450 bytes a scene: 140000 scenes make a chapter of about 205 MB that plays 1.4 million
lines on its longest path.
"""
import json
import sys


def chapter(scenes):
    blocks = [{"name": "Start", "commands": [{"type": "Jump", "targetBlock": "Scene0"}]}]
    for i in range(scenes):
        following = f"Scene{i + 1}" if i + 1 < scenes else "End"
        commands = [{"type": "SavePoint", "key": f"scene{i}", "description": f"Scene {i}"}]
        for line in range(10):
            commands.append({"type": "Say",
                             "text": f"{{$name}} walks on through scene {i}, line {line}."})
        commands.append({"type": "SetVariable", "variable": "courage", "op": "+=", "value": 1})
        for option in range(3):
            commands.append({"type": "Menu", "text": f"Option {option} to scene {i + 1}",
                             "targetBlock": following})
        blocks.append({"name": f"Scene{i}", "description": f"Scene {i}", "commands": commands})
    blocks.append({"name": "End", "commands": [{"type": "Say", "text": "The end."},
                                              {"type": "CompleteScreenCommand"}]})
    return {"name": "big", "variables": [{"key": "name", "type": "text", "value": "Mira"},
                                         {"key": "courage", "type": "integer", "value": 0}],
            "blocks": blocks}


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: big_chapter.py SCENES OUT.json")
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        json.dump(chapter(int(sys.argv[1])), out, indent=1)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the headless walkthroughs of The Summer Contract from its chapter files.

A walkthrough reads chapters as a player does: it waits for the last words of every line, taps
on, types the name, confirms the item screens, picks the options it is given and closes each end
screen. It follows the chapter's own branches (the stats and remembered choices carried from one
chapter into the next) so the lines it waits for are the ones the game must show. Run it after
changing the chapters:

    python3 tests/scenarios/summer-walkthrough.py
"""

import json
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.normpath(os.path.join(HERE, "..", "..", "assets"))

LANG_ENV = {"EN": "en_GB.UTF-8", "RU": "ru_RU.UTF-8"}
# What the menu and the preview page say, in the device's language.
MENU_GROUP = {"EN": "Spicy", "RU": "Пикантное"}
PLAY = {"EN": "Play · 1 card", "RU": "Читать · 1 карта"}
SECOND_CHAPTER = {"EN": "· Chapter 2 of 3", "RU": "· Глава 2 из 3"}
ENDED = {"EN": "The end. You have read every chapter.", "RU": "Конец. Вы прочли все главы."}


def plain(text, variables):
    text = re.sub(r"\{\$(\w+)\}", lambda m: str(variables.get(m.group(1), m.group(0))), text)
    text = re.sub(r"\{/?(?:b|i|color(?:=[^}]*)?)\}|\{w(?:=[\d.]+)?\}", "", text)
    return text


def tail(text, words=4):
    """The last words of a line: typed last, so the whole line is on screen once they are."""
    parts = text.split()
    return " ".join(parts[-words:])


def compare(left, op, right):
    return {"==": left == right, "!=": left != right, "<": left < right, "<=": left <= right,
            ">": left > right, ">=": left >= right}[op]


def operand(value, variables):
    if isinstance(value, dict) and "variable" in value:
        return variables[value["variable"]]
    return value


class Walk:
    def __init__(self, lang, name):
        self.lang = lang
        self.name = name
        self.lines = []
        self.carried = {}

    def emit(self, *lines):
        self.lines.extend(lines)

    def read(self, text, variables, pause=0.0, middle=False):
        line = plain(text, variables)
        if not middle and len(line) >= 70 and self.lines and self.lines[-1] == "tap ClickArea" and \
                not getattr(self, "pending_shot", None):
            # A long line right after another is tapped while it types, which shows the rest at once.
            self.emit("advance 0.6", "tap ClickArea")
        # The line's last words show once it is typed; the tap waits for the dialog to settle.
        self.emit(f"wait-for {tail(line)} 20", f"advance {1.0 + pause}", "tap ClickArea")

    def chapter(self, path, choices, shot=None):
        doc = json.load(open(os.path.join(CONTENT, path), encoding="utf-8"))
        variables = {v["key"]: v["value"] for v in doc["variables"]}
        variables.update({k: v for k, v in self.carried.items() if k in variables})
        blocks = {b["name"]: b["commands"] for b in doc["blocks"]}
        choices = list(choices)
        options = []
        block = doc["startBlock"]
        shot_taken = False
        while block is not None:
            commands, index, jump = blocks[block], 0, None
            skipping = []  # per open If: True while its taken branch is over or not yet found
            while index < len(commands):
                cmd = commands[index]
                kind = cmd["type"]
                index += 1
                if kind in ("If", "ElseIf", "Else", "End"):
                    if kind == "If":
                        if skipping and skipping[-1] != "run":
                            skipping.append("done")
                        else:
                            hit = compare(variables[cmd["variable"]], cmd.get("compare", "=="),
                                          operand(cmd["value"], variables))
                            skipping.append("run" if hit else "seek")
                    elif kind == "End":
                        skipping.pop()
                    elif skipping[-1] == "run":
                        skipping[-1] = "done"
                    elif skipping[-1] == "seek":
                        if kind == "Else" or compare(variables[cmd["variable"]], cmd.get("compare", "=="),
                                                     operand(cmd["value"], variables)):
                            skipping[-1] = "run"
                    continue
                if any(state != "run" for state in skipping):
                    continue
                if kind == "SavePoint" and shot and not shot_taken:
                    self.pending_shot = shot
                    shot_taken = True
                if kind in ("Say", "SayMiddleDialogCommand"):
                    if getattr(self, "pending_shot", None):
                        self.emit(f"wait-for {tail(plain(cmd['text'], variables))} 20", "advance 1",
                                  f"screenshot {self.pending_shot}")
                        self.pending_shot = None
                    middle = kind == "SayMiddleDialogCommand"
                    self.read(cmd["text"], variables, 1.0 if middle else 0.0, middle)
                elif kind == "InputNameCommand":
                    placeholder = cmd["placeholder"]
                    self.emit(f"wait-for {placeholder} 5", "advance 0.5", f"tap {placeholder}",
                              f"type {self.name}", "key Return")
                    variables[cmd["textVariable"]["variable"]] = self.name
                elif kind in ("InitPersonCommand", "SelectItemCommand"):
                    self.emit(f"wait-for {cmd['message']} 10", "advance 1.5", "tap ✓")
                elif kind == "ChangeVariablesCommand":
                    key = cmd["variable"]["variable"]
                    variables[key] += cmd.get("addValue", 0)
                    self.emit(f"wait-for {cmd['parameterName']} + {cmd.get('addValue', 0)} 5")
                elif kind == "UpperMessageCommand":
                    self.emit(f"wait-for {plain(cmd['message'], variables)} 5")
                elif kind == "SetVariable":
                    value = operand(cmd["value"], variables)
                    op = cmd.get("op", "=")
                    if op in ("=", "assign"):
                        variables[cmd["variable"]] = value
                    elif op in ("+=", "add"):
                        variables[cmd["variable"]] += value
                    else:
                        raise ValueError(op)
                elif kind in ("Menu", "MenuDiamondCommand"):
                    interactable = operand(cmd.get("interactable", True), variables)
                    options.append((cmd["text"], cmd["targetBlock"], interactable))
                elif kind == "Jump":
                    jump = cmd["targetBlock"]
                    break
                elif kind == "CompleteScreenCommand":
                    stat = doc["blocks"][0]["commands"][[c["type"] for c in doc["blocks"][0]["commands"]]
                                                        .index("SetStatsCommand")]["stats"][0]["name"]
                    self.emit(f"wait-for {stat} 10", "advance 1")
                    self.carried = dict(variables)
                    return
            if jump is None and options:
                open_options = [o for o in options if o[2]]
                text, target, _ = open_options[choices.pop(0)]
                self.emit(f"wait-for {text} 5", f"tap {text}")
                options = []
                jump = target
            block = jump
        raise ValueError(f"{path} ends without its end screen")

    def skipped(self, path):
        """A chapter skipped at its start carries its declared values on."""
        doc = json.load(open(os.path.join(CONTENT, path), encoding="utf-8"))
        self.carried = {v["key"]: v["value"] for v in doc["variables"]}

    def open_story(self, story, first=False):
        if not first:
            self.emit("tap →", f"wait-for {MENU_GROUP[self.lang]} 30", "advance 2")
        self.emit(f"tap Tile_{story}", "advance 1", f"tap {PLAY[self.lang]}")


def header(comment, lang, options=""):
    # A small window: the walkthroughs check what the game says and does, and a quarter of the
    # pixels lets them read three times as fast. Drop the size for full-size screenshots.
    lines = [f"# {line}" if line else "#" for line in comment.splitlines()] + [f"# env: LANG={LANG_ENV[lang]}"]
    return lines + [f"# options: --size 270x480 {options}".rstrip()]


def first_chapter(lang, name, choices):
    walk = Walk(lang, name)
    walk.emit(f"wait-for {MENU_GROUP[lang]} 30", "advance 3")
    walk.open_story("summer-contract", first=True)
    walk.chapter(f"stories/summer-contract/chapters/s1e1.{lang}.json", choices,
                 shot=f"summer-{lang.lower()}-s1e1.png")
    walk.emit(f"screenshot summer-{lang.lower()}-s1e1-end.png", "tap →",
              f"wait-for {MENU_GROUP[lang]} 30", "advance 2", "tap Tile_summer-contract", "advance 1",
              f"expect {SECOND_CHAPTER[lang]}", f"screenshot summer-{lang.lower()}-s1e1-after.png", "quit")
    return walk.lines


STEMS = ["s1e1", "s1e2", "s1e3", "s2e1", "s2e2", "s2e3"]


# Where the story's page stands after each chapter: the season and chapter it offers next.
NEXT = ["· Chapter 2 of 3", "· Chapter 3 of 3", "Season 2", "· Chapter 2 of 3", "· Chapter 3 of 3"]


def read_from(lang, name, skip, plays, ending):
    """Skips the first `skip` chapters with the debug button (each carries its declared values
    on), then reads the chapters of `plays` (stem, choices by position among the options open at
    each menu), each one receiving what the last carried out, and checks the page after them."""
    walk = Walk(lang, name)
    # A new player has two cards; the debug grant pays for the rest.
    walk.emit(f"wait-for {MENU_GROUP[lang]} 30", "advance 3", "tap 100 cards", "advance 1",
              "tap Tile_summer-contract", "advance 1")
    # Skipping a chapter goes straight back to the story's page, on the next chapter.
    for stem, after in zip(STEMS[:skip], NEXT):
        walk.emit(f"tap {PLAY[lang]}", "wait-for Пропустить серию 30", "advance 1", "tap Пропустить серию",
                  f"wait-for {after} 30", "advance 3")
        walk.skipped(f"stories/summer-contract/chapters/{stem}.{lang}.json")
    walk.emit(f"tap {PLAY[lang]}")
    for number, (stem, choices) in enumerate(plays):
        if number > 0:
            walk.open_story("summer-contract")
        walk.chapter(f"stories/summer-contract/chapters/{stem}.{lang}.json", choices,
                     shot=f"summer-contract-{stem}.png")
    walk.emit(f"screenshot summer-contract-{plays[-1][0]}-end.png", "tap →", f"wait-for {MENU_GROUP[lang]} 30",
              "advance 2", "tap Tile_summer-contract", "advance 1", *[f"expect {text}" for text in ending],
              f"screenshot summer-contract-after-{plays[-1][0]}.png", "quit")
    return walk.lines


def write(name, lines):
    with open(os.path.join(HERE, name), "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    write("summer-contract-first-chapter.script", header(
        "A new player reads the first chapter of The Summer Contract in English: her name, her look,\n"
        "a choice, a paid option, a new dress on the item screen, the stats messages, the end screen;\n"
        "the story's page then offers the second chapter.", "EN") + first_chapter("EN", "Ada", [1, 2]))
    write("summer-contract-first-chapter-ru.script", header(
        "The first chapter of The Summer Contract on a device in Russian, read to its end screen.", "RU")
        + first_chapter("RU", "Ася", [0, 0]))
    write("summer-contract-season-one.script", header(
        "The first season of The Summer Contract after its first chapter: the second and third read\n"
        "through (a seating plan, a paid lantern, a kiss the heroine's nerve does not yet allow, a paid\n"
        "jump into the sea), what the second carries deciding what the third offers; the story's page\n"
        "then opens the second season.", "EN", "--debug")
        + read_from("EN", "Ada", 1, [("s1e2", [0, 2]), ("s1e3", [1])], ["Season 2", "· Chapter 1 of 3"]))
    write("summer-contract-season-two.script", header(
        "The second season of The Summer Contract begins: the other contract read in full (a paid\n"
        "option), an option that needs Leo's heart left locked, and the storm carried on from it.",
        "EN", "--debug")
        + read_from("EN", "Ada", 3, [("s2e1", [2, 0]), ("s2e2", [1])], ["· Chapter 3 of 3"]))
    write("summer-contract-finished.script", header(
        "The last chapter of The Summer Contract read to the end of the story (two item screens, the\n"
        "paid first dance); after it the story's page says the story has ended.", "EN", "--debug")
        + read_from("EN", "Ada", 5, [("s2e3", [2])], [ENDED["EN"]]) [:-1]
        + [f"expect-not {PLAY['EN']}", "quit"])

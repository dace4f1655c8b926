"""Turns a `storyctl play` transcript of a chapter into the lines of a headless game script that
reads the same path: each said line is waited for by its last words and tapped on, each choice is
tapped by its text, item screens are confirmed, stat messages and the end screen are waited for.

    printf 'Mira\\n1\\n3\\ny\\n' | storyctl play CHAPTER | python3 play_to_script.py CHAPTER > part.script

The chapter file tells which bracketed lines are item screens and which are top messages.
"""

import json
import re
import sys

TAGS = re.compile(r"\{/?[a-z]+(=[^}]*)?\}")


def last_words(text, count=4):
    words = TAGS.sub("", text).split()
    return " ".join(words[-count:])


def convert(chapter_path, lines):
    chapter = json.load(open(chapter_path, encoding="utf-8"))
    screens, uppers = set(), set()
    for block in chapter["blocks"]:
        for command in block["commands"]:
            if command["type"] in ("InitPersonCommand", "SelectItemCommand"):
                screens.add(command["message"])
            elif command["type"] == "UpperMessageCommand":
                uppers.add(command["message"])
    out = []
    pending_paid = False
    skip_option_text = False
    for line in lines:
        line = line.rstrip("\n")
        if pending_paid:
            out += [f"wait-for {line} 10", f"tap {line}"]
            pending_paid = False
            continue
        if skip_option_text:
            skip_option_text = False
            continue
        if line.startswith("  ") and re.match(r"\s+\d+\. ", line):
            # A paid option's encoded text runs onto a second line: its own text.
            skip_option_text = "diamond$=" in line
            continue
        if line.startswith("> "):
            answer = line[2:]
            if answer.startswith("diamond$="):
                pending_paid = True
            elif out and out[-1] == "#name":
                out[-1:] = ["wait-for " + "Your name" + " 10", "advance 0.5", "tap Your name",
                            f"type {answer}", "key Return"]
            else:
                out += [f"wait-for {answer} 10", f"tap {answer}"]
            continue
        if line.startswith("spend ") and line.endswith("[y/N]"):
            continue
        if line.startswith("[type a text"):
            out.append("#name")
            continue
        if line.startswith("[") and line.endswith("]"):
            inner = line[1:-1]
            message = inner.rsplit(": ", 1)[0] if inner.endswith(": ") or ": " in inner else inner
            if inner == "end of chapter":
                out += ["wait-for → 15", "advance 2"]
            elif inner.rstrip(": ").split(": ")[0] in screens or message in screens:
                out += ["wait-for Panel/Select 10", "advance 1", "tap Panel/Select"]
            elif inner in uppers:
                out.append(f"wait-for {inner} 10")
            elif re.match(r".+ \+ -?\d+$", inner):
                out.append(f"wait-for {inner} 10")
            continue
        if not line.strip():
            continue
        out += [f"wait-for {last_words(line)} 20", "advance 0.6", "tap ClickArea"]
    return out


if __name__ == "__main__":
    print("\n".join(convert(sys.argv[1], sys.stdin.readlines())))

"""Builds a chapter once for both languages.

A chapter is written as Python calls; every text the player sees is an L(en, ru) pair. `write`
renders one chapter file per language, so both share their blocks, save points and variables (a
player's save history and carried variables are the same whatever the language).
"""

import json
import os

LANGUAGES = ("EN", "RU")


class L:
    def __init__(self, en, ru):
        self.texts = {"EN": en, "RU": ru}


def _pick(value, lang):
    if isinstance(value, L):
        return value.texts[lang]
    if isinstance(value, list):
        return [_pick(v, lang) for v in value]
    if isinstance(value, dict):
        return {k: _pick(v, lang) for k, v in value.items()}
    return value


def var(key):
    return {"variable": key}


class Chapter:
    def __init__(self, name, title):
        self.name = name
        self.title = title
        self.variables = []
        self.characters = []
        self.blocks = []
        self._block = None

    def variable(self, key, kind, value):
        self.variables.append({"key": key, "type": kind, "value": value})

    def character(self, cid, name, color):
        self.characters.append({"id": cid, "name": name, "color": color})

    def block(self, name, description):
        self._block = {"name": name, "description": description, "commands": []}
        self.blocks.append(self._block)
        return self

    def cmd(self, type_, **fields):
        self._block["commands"].append({"type": type_, **fields})
        return self

    # The runtime's commands.
    def say(self, text, character=None):
        return self.cmd("Say", text=text, **({"character": character} if character else {}))

    def menu(self, text, target, **extra):
        return self.cmd("Menu", text=text, targetBlock=target, **extra)

    def jump(self, target):
        return self.cmd("Jump", targetBlock=target)

    def save_point(self, key, description):
        return self.cmd("SavePoint", key=key, description=description)

    def background(self, image, fade=0.6):
        return self.cmd("SetBackground", image=image, fadeDuration=fade)

    def set(self, variable, op, value):
        return self.cmd("SetVariable", variable=variable, op=op, value=value)

    def if_(self, variable, compare, value):
        return self.cmd("If", variable=variable, compare=compare, value=value)

    def elif_(self, variable, compare, value):
        return self.cmd("ElseIf", variable=variable, compare=compare, value=value)

    def else_(self):
        return self.cmd("Else")

    def end(self):
        return self.cmd("End")

    def show_heroine(self, fade=0.4):
        return self.cmd("Portrait", character="heroine", display="show", fadeDuration=fade)

    def wait(self, seconds):
        return self.cmd("Wait", duration=seconds)

    def call(self, target, mode="wait"):
        return self.cmd("Call", targetBlock=target, mode=mode)

    def stop(self):
        return self.cmd("Stop")

    def stop_if_restored(self):
        return self.cmd("StopIfRestored")

    def music(self, clip, fade=1.5):
        return self.cmd("PlayMusic", clip=clip, loop=True, fadeDuration=fade)

    def music_volume(self, volume, fade=1.0):
        return self.cmd("SetMusicVolume", volume=volume, fadeDuration=fade)

    def stop_music(self):
        return self.cmd("StopMusic")

    def fade_heroine(self, alpha, seconds=0.6):
        return self.cmd("Portrait", character="heroine", display="fade", alpha=alpha, fadeDuration=seconds)

    # The game's commands.
    def wait_for_loaded(self):
        return self.cmd("WaitForLoadedCommand")

    def story_loaded(self):
        return self.cmd("StoryLoadedCommand")

    def stats(self, name_variable, stats):
        return self.cmd("SetStatsCommand", characterName=var(name_variable), stats=[
            {"name": label, "value": var(key), "isVisible": visible, "sendToNextStory": True}
            for label, key, visible in stats])

    def emotion(self, emotion):
        if emotion in ("Normal", "Sad", "Smile", "Confused", "Disgruntled", "Eyes", "Surprised", "Young"):
            return self.cmd("SetEmotionCommand", emotion=emotion)
        return self.cmd("SetEmotionCommand", emotion="Custom", emotionId=emotion)

    def unlock(self, collection, ids):
        return self.cmd("UnlockAwailableItemsCommand", itemCollection=collection, awailableItemsId=ids)

    def upper(self, message, seconds=2.5):
        return self.cmd("UpperMessageCommand", message=message, showDuration=seconds)

    def middle(self, header, text):
        return self.cmd("SayMiddleDialogCommand", header=header, text=text)

    def change(self, label, variable, add, seconds=1.5):
        return self.cmd("ChangeVariablesCommand", parameterName=label, variable=var(variable),
                        addValue=add, showDuration=seconds)

    def input_name(self, placeholder, variable):
        return self.cmd("InputNameCommand", placeholder=placeholder, textVariable=var(variable))

    def init_person(self, message, collection, start_items):
        return self.cmd("InitPersonCommand", message=message, itemCollection=collection, startItemsId=start_items)

    def select_item(self, message, collection, offered, start_items=()):
        return self.cmd("SelectItemCommand", message=message, itemCollection=collection,
                        startItemsId=list(start_items), selectedItemsId=offered)

    def paid_menu(self, price, text, target, **extra):
        return self.cmd("MenuDiamondCommand", cristallCount=price, text=text, targetBlock=target, **extra)

    def complete(self):
        return self.cmd("CompleteScreenCommand")

    def document(self, lang):
        return {
            "format": 1,
            "name": self.name,
            "startBlock": self.blocks[0]["name"],
            "localizationId": self.name,
            "variables": _pick(self.variables, lang),
            "characters": _pick(self.characters, lang),
            "fields": {"title": _pick(self.title, lang)},
            "blocks": _pick(self.blocks, lang),
        }

    def write(self, folder, file_stem):
        for lang in LANGUAGES:
            path = os.path.join(folder, f"{file_stem}.{lang}.json")
            os.makedirs(folder, exist_ok=True)
            with open(path, "w", encoding="utf-8") as out:
                json.dump(self.document(lang), out, ensure_ascii=False, indent=1)
                out.write("\n")

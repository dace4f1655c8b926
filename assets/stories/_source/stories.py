"""Story infos, item collections and the two catalogues, written for both languages."""

import json
import os

from chapter import LANGUAGES, L, _pick
import summer_contract


def _write(path, document):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        json.dump(document, out, ensure_ascii=False, indent=2)
        out.write("\n")


def _collection(art, skins, emotions, items):
    return {
        "format": 1,
        "characterSkins": [
            {"skinName": name, "skinID": sid, "emotions": [
                ({"emotion": "Custom", "emotionID": e} if e[0].islower() else {"emotion": e})
                | {"sprite": f"{art}/heroine/{sid}/{e.lower()}.svg"} for e in emotions]}
            for sid, name in skins],
        "items": [{"itemName": name, "itemType": kind, "itemID": iid, "itemPrice": price,
                   "itemSprite": f"{art}/items/{kind.lower()}-{iid}.svg"}
                  for kind, iid, name, price in items],
    }


def _seasons(story, seasons):
    return [{"seriesInfo": [{"chapterName": name, "storyPrefabAsset": L(f"stories/{story}/chapters/{stem}.EN.json",
                                                                        f"stories/{story}/chapters/{stem}.RU.json")}
                            for stem, name in season]} for season in seasons]


NIGHT_ARCHIVE = {
    "id": "night-archive",
    "info": {
        "format": 1,
        "storyName": L("The Night Archive", "Ночной архив"),
        "storyID": "night-archive",
        "tags": ["fantasy", "mystery", "romance"],
        "mainMenuGroups": ["Ongoing", "Fantasy"],
        "decription": L(
            "Vessa keeps every promise its people make — on paper, in an archive that opens only at midnight. "
            "On your first night as its new archivist the promises begin to fly away. Find out who is stealing "
            "them before the city loses its last morning.",
            "Весса хранит каждое обещание своих жителей — на бумаге, в архиве, который открывается только в "
            "полночь. В вашу первую ночь в роли архивариуса обещания начинают улетать. Узнайте, кто их крадёт, "
            "пока город не лишился последнего утра."),
        "header": "art/stories/night-archive/header.svg",
        "image": "art/stories/night-archive/cover.svg",
        "background": "art/stories/night-archive/backgrounds/stacks.svg",
        "loadingBackgrounds": ["art/stories/night-archive/loading-book.svg",
                               "art/stories/night-archive/loading-key.svg"],
        "changeInterval": 2,
        "fadeTime": 0.8,
        "endScreenBackground": "art/stories/night-archive/end.svg",
        "seasons": _seasons("night-archive", [
            [("s1e1", L("The Night Shift", "Ночная смена")), ("s1e2", L("Loose Pages", "Потерянные страницы")),
             ("s1e3", L("Over the Rooftops", "По крышам"))],
            [("s2e1", L("The Stopped Clock", "Остановившиеся часы")), ("s2e2", L("The First Promise", "Первое обещание")),
             ("s2e3", L("A Page With Your Name", "Страница с вашим именем"))],
        ]),
        "itemsAsset": L("stories/night-archive/items.EN.json", "stories/night-archive/items.RU.json"),
        "isNew": True,
    },
    "items": _collection(
        "art/stories/night-archive",
        [("ink", L("Paper and ink", "Бумага и чернила")), ("ember", L("Ember", "Уголёк")),
         ("dusk", L("Dusk", "Сумерки"))],
        ["Normal", "Smile", "Sad", "Surprised", "Confused", "determined"],
        [("Makeup", "rosy", L("Rosy cheeks", "Румянец"), 0),
         ("Makeup", "starlight", L("Starlight", "Звёздная пыль"), 30),
         ("Makeup", "inkwell", L("Inkwell liner", "Чернильные стрелки"), 15),
         ("Dress", "coat", L("Archivist's coat", "Пальто архивариуса"), 0),
         ("Dress", "gown", L("Moonlight gown", "Лунное платье"), 45),
         ("Dress", "cloak", L("Velvet cloak", "Бархатный плащ"), 40),
         ("Hair", "waves", L("Chestnut waves", "Каштановые волны"), 0),
         ("Hair", "bob", L("Midnight bob", "Полночное каре"), 25),
         ("Hair", "braid", L("Silver braid", "Серебряная коса"), 20)]),
}

STORIES = [NIGHT_ARCHIVE, *summer_contract.STORIES]


def build(assets):
    for lang in LANGUAGES:
        for story in STORIES:
            _write(f"{assets}/stories/{story['id']}/story.{lang}.json", _pick(story["info"], lang))
            if "items" in story:  # a story may share another's collection
                _write(f"{assets}/stories/{story['id']}/items.{lang}.json", _pick(story["items"], lang))
        _write(f"{assets}/catalogue/{lang}.json", {
            "format": 1, "language": lang,
            "stories": [f"stories/{s['id']}/story.{lang}.json" for s in STORIES]})

#!/usr/bin/env python3
"""Checks content files against the JSON Schemas in docs/: the catalogue test fixture, the examples
in the format documents, and the game's catalogues under assets/catalogue/ with every story info
and item collection they name. Prints one line per problem; exits 1 when there is any."""
import json
import pathlib
import re
import sys

import jsonschema

root = pathlib.Path(sys.argv[1])
docs = root / "docs"
schemas = {name: json.loads((docs / f"{name}.schema.json").read_text(encoding="utf-8"))
           for name in ("catalogue", "story-info", "item-collection")}
for schema in schemas.values():
    jsonschema.Draft202012Validator.check_schema(schema)
problems = []


def check(kind, text, where):
    try:
        value = json.loads(text)
    except json.JSONDecodeError as error:
        problems.append(f"{where}: not JSON: {error}")
        return None
    for error in jsonschema.Draft202012Validator(schemas[kind]).iter_errors(value):
        place = ".".join(str(p) for p in error.absolute_path) or "(file)"
        problems.append(f"{where}: {place}: {error.message}")
    return value


def check_catalogues(content, label):
    for catalogue in sorted((content / "catalogue").glob("*.json")):
        listed = check("catalogue", catalogue.read_text(encoding="utf-8"), f"{label}/{catalogue.name}")
        for address in (listed or {}).get("stories", []):
            info_path = content / address
            if not info_path.is_file():
                problems.append(f"{label}/{catalogue.name}: {address}: no such file")
                continue
            info = check("story-info", info_path.read_text(encoding="utf-8"), f"{label}/{address}")
            items = (info or {}).get("itemsAsset")
            if isinstance(items, str):
                if (content / items).is_file():
                    check("item-collection", (content / items).read_text(encoding="utf-8"),
                          f"{label}/{items}")
                else:
                    problems.append(f"{label}/{address}: itemsAsset {items}: no such file")


for doc, kind in (("catalogue-format.md", "catalogue"), ("story-info-format.md", "story-info"),
                  ("item-collection-format.md", "item-collection")):
    example = re.search(r"```json\n(.*?)```", (docs / doc).read_text(encoding="utf-8"), re.S)
    check(kind, example.group(1), f"docs/{doc}")
check_catalogues(root / "tests/game/story/catalogue/fixture", "fixture")
if (root / "assets/catalogue").is_dir():
    check_catalogues(root / "assets", "assets")

for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)

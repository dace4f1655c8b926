"""Writes every chapter file under assets/stories/. Run: python3 build.py"""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))

import night_archive  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))

if __name__ == "__main__":
    night_archive.build(ROOT)
    import stories  # noqa: E402
    stories.build(os.path.dirname(ROOT))
    try:
        import summer_contract  # noqa: E402
    except ImportError:
        summer_contract = None
    if summer_contract:
        summer_contract.build(ROOT)

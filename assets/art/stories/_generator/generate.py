"""Writes every story picture under assets/art/stories/. Run: python3 generate.py"""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))

import night_archive  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))

if __name__ == "__main__":
    night_archive.build(ROOT)
    try:
        import summer_contract  # noqa: E402
        summer_contract.build(ROOT)
    except ImportError:
        pass

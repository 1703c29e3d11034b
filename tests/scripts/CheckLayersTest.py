#!/usr/bin/env python3
"""scripts/check-layers over small trees of its own, and over this repository."""
import os
import subprocess
import sys
import tempfile
import unittest

REPOSITORY = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(REPOSITORY, "scripts", "check-layers")

ENGINE = """# port < core < game (game, game/parts) < top
set(TROVEL_LAYERS port core game top)
set(TROVEL_LAYER_game game game/parts)
"""
HEADERS = ["port/Window.h", "core/DString.h", "core/sub/Deep.h", "game/GameRoot.h", "game/LevelSet.h",
           "game/parts/Worm.h", "top/Editor.h", "platform/sound/Mixer.h"]


def run(repository):
    done = subprocess.run([sys.executable, SCRIPT, repository], capture_output=True, text=True)
    return done.returncode, done.stderr


class CheckLayers(unittest.TestCase):
    def tree(self, files):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        os.makedirs(os.path.join(folder.name, "cmake"))
        with open(os.path.join(folder.name, "cmake", "Engine.cmake"), "w") as engine:
            engine.write(ENGINE)
        for path, text in [(h, "#pragma once\n") for h in HEADERS] + list(files.items()):
            full = os.path.join(folder.name, "src", path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as out:
                out.write(text)
        return folder.name

    def test_refused_includes(self):
        # (file, line, what the report says)
        cases = [
            ("core/Planted.cpp", '#include "../game/GameRoot.h"', "climbs out of its folder"),
            ("core/Planted.cpp", '#include "./../game/GameRoot.h"', "climbs out of its folder"),
            ("game/parts/Planted.cpp", '#include "../GameRoot.h"', "climbs out of its folder"),
            ("core/Planted.cpp", "#include <game/LevelSet.h>", "core includes <game/LevelSet.h> from game"),
            ("core/Planted.cpp", '#include "game/GameRoot.h"', 'core includes "game/GameRoot.h" from game'),
            ("core/sub/Planted.cpp", '#include "top/Editor.h"', "core includes"),
            ("game/Planted.cpp", '  #  include "top/Editor.h"', "game includes"),
            ("core/Planted.cpp", "#include <SDL.h>", "belongs in src/port only"),
            ("game/Planted.cpp", "#include <sys/stat.h>", "belongs in src/port only"),
        ]
        for path, line, report in cases:
            with self.subTest(path=path, line=line):
                code, errors = run(self.tree({path: line + "\n"}))
                self.assertEqual(code, 1, errors)
                self.assertIn(f"src/{path}:1: ", errors)
                self.assertIn(report, errors)

    def test_accepted_includes(self):
        cases = [
            ("game/Fine.cpp", '#include "core/DString.h"'),
            ("game/Fine.cpp", "#include <core/DString.h>"),
            ("game/Fine.cpp", '#include "parts/Worm.h"'),  # beside the file, same layer
            ("game/parts/Fine.cpp", '#include "game/GameRoot.h"'),  # folders of one layer
            ("game/Fine.cpp", '#include "game/parts/Worm.h"'),
            ("core/sub/Fine.cpp", '#include "Deep.h"'),
            ("port/Fine.cpp", "#include <SDL.h>"),
            ("top/Fine.cpp", "#include <vector>\n#include <agg_basics.h>"),
            ("platform/sound/Fine.cpp", '#include "core/DString.h"'),  # outside every layer
        ]
        for path, text in cases:
            with self.subTest(path=path, text=text):
                code, errors = run(self.tree({path: text + "\n"}))
                self.assertEqual(code, 0, errors)

    def test_this_repository_passes(self):
        code, errors = run(REPOSITORY)
        self.assertEqual(code, 0, errors)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""docs/ENGINEERING.md's layer list against the library graph the build made (LayerGraph.txt,
written by cmake/Engine.cmake): the same layers in the same order, each library linking the one
before it, each holding the folders the list gives it.

Usage: LayerDocsTest.py BUILD_FOLDER
"""
import os
import re
import sys
import unittest

REPOSITORY = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = None


def documented_layers():
    """[(layer, {folders})] from the bullets of the "## Layers" section: a top bullet names a
    layer, bullets under it its folders (else the layer is the folder of its name)."""
    layers = []
    section = False
    with open(os.path.join(REPOSITORY, "docs", "ENGINEERING.md"), encoding="utf-8") as docs:
        for line in docs:
            if line.startswith("#"):
                section = line.strip() == "## Layers"
                continue
            if not section:
                continue
            top = re.match(r"^- `([\w/]+)`", line)
            nested = re.match(r"^  - `([\w/]+)`", line)
            if top:
                layers.append((top.group(1), set()))
            elif nested and layers:
                layers[-1][1].add(nested.group(1))
    return [(name, folders or {name}) for name, folders in layers if name != "launcher"]


def built_layers():
    """[(library, [linked engine libraries], {folders under src/})] as the build has them."""
    libraries = []
    with open(os.path.join(BUILD, "LayerGraph.txt"), encoding="utf-8") as graph:
        for line in graph:
            if not line.strip():
                continue
            name, links, sources = line.rstrip("\n").split("|")
            folders = set()
            for source in sources.split(";"):
                relative = os.path.relpath(source, os.path.join(REPOSITORY, "src")).replace(os.sep, "/")
                folders.add(os.path.dirname(relative))
            engine = [link for link in links.split(";") if link.startswith("trovel_")]
            libraries.append((name, engine, folders))
    return libraries


def covers(documented, built):
    """Every folder the build compiled lies in a documented folder of the layer, and every
    documented folder holds sources."""
    inside = all(any(f == d or f.startswith(d + "/") for d in documented) for f in built)
    used = all(any(f == d or f.startswith(d + "/") for f in built) for d in documented)
    return inside and used


class LayerDocs(unittest.TestCase):
    def test_the_layer_list_is_the_library_graph(self):
        documented = documented_layers()
        built = built_layers()
        self.assertEqual([f"trovel_{name.replace('/', '_')}" for name, _ in documented],
                         [name for name, _, _ in built], "the layers, lowest first")
        for index, (name, links, folders) in enumerate(built):
            below = [built[index - 1][0]] if index > 0 else []
            self.assertEqual(links, below, f"{name} links only the layer below it")
            _, documented_folders = documented[index]
            # Sub-folders within a documented folder need no bullet (platform/sound); folders of
            # a nested layer do (game/elements).
            nested = {d for other in documented[:index] + documented[index + 1:] for d in other[1]}
            self.assertTrue(covers(documented_folders, {f for f in folders if f not in nested}),
                            f"{name}: documented {sorted(documented_folders)}, built {sorted(folders)}")


if __name__ == "__main__":
    BUILD = sys.argv.pop(1)
    unittest.main()

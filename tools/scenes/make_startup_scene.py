#!/usr/bin/env python3
"""Writes scenes/0.json, the start-up scene: the logo on a dark backdrop, the spinning loading ring,
the loading bar and the black cover the logo fades in from. The component "logo" drives it and
hands over to the game scene ("1") once that has loaded in the background.

The scene is data; this script is how it is edited. Run it after changing it and commit both:
    python3 tools/scenes/make_startup_scene.py"""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_game_scene import dumps, full, rect, ui, image, GOLD  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "scenes", "0.json")

BACKDROP = [0.04, 0.05, 0.12, 1]


def canvas():
    loading = ui("LoadingGroup", full(), children=[
        ui("LoadingRound", rect((0.5, 0.5), pos=(0, -330), size=(150, 150)),
           components=[image("Textures/UI/loadingRing", GOLD, raycastTarget=False)]),
        ui("LoadingBack", rect((0.5, 0.5), pos=(0, -520), size=(720, 30)),
           components=[image("Textures/UI/sliderBar", [1, 1, 1, 0.18], raycastTarget=False)], children=[
               ui("LoadingProgress", full(), components=[
                   image("Textures/UI/sliderBar", GOLD, raycastTarget=False, imageType="filled",
                         fillMethod="horizontal", fillOrigin=0, fillAmount=0)]),
           ]),
    ])
    parent = ui("Parent", full(), children=[
        ui("Backdrop", full(), components=[image("", BACKDROP, raycastTarget=False)]),
        ui("Logo", rect((0.5, 0.5), pos=(0, 180), size=(780, 390)), scale=[0.75, 0.75, 1],
           components=[image("Textures/UI/logo", raycastTarget=False)]),
        loading,
        ui("BlackFade", full(), components=[image("", [0, 0, 0, 1], raycastTarget=False),
                                            {"type": "CanvasGroup", "alpha": 1, "blocksRaycasts": False}]),
    ])
    return {"name": "Canvas", "rect": rect((0, 0), pivot=(0, 0), size=(1080, 1920)),
            "components": [{"type": "Canvas", "referenceWidth": 1080, "referenceHeight": 1920,
                            "matchWidthOrHeight": 0}],
            "children": [parent]}


def main():
    scene = {"objects": [
        {"name": "Startup", "components": [{"type": "logo"}]},
        canvas(),
    ]}
    # An output path on the command line writes there instead (the freshness test uses it).
    with open(sys.argv[1] if len(sys.argv) > 1 else OUT, "w") as f:
        f.write("// The start-up scene. Made by tools/scenes/make_startup_scene.py; edit that and run it again.\n")
        f.write(dumps(scene))
        f.write("\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes scenes/1.json, the game scene: the lane, the pin deck, the ball, the camera rigs, the
sound sources and the whole interface canvas with its fourteen screens.

The scene is data; this script is how it is edited. Run it after changing it and commit both:
    python3 tools/scenes/make_game_scene.py
World units are 12.7 cm; x across the lane, y up, z down the lane towards the pins."""

import json
import math
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "scenes", "1.json")

# ---------------------------------------------------------------------------------------------
# Layout of the alley.
LANE_HALF_WIDTH = 4.15
FOUL_LINE_Z = -56.0
PIT_EDGE_Z = 95.0
GUTTER_OUTER = 6.0
GUTTER_BOTTOM = -0.75
PIT_FLOOR = -3.5
PIT_BACK_Z = 106.0
BALL_RADIUS = 0.85
BALL_START = [0.0, BALL_RADIUS, -58.5]  # on the approach, just behind the foul line
HEAD_PIN_Z = 88.0
ROW = 2.078   # 12 in x sin 60, in world units
SPACING = 2.4  # 12 in
PIN_SPOTS = [(0, 0), (-0.5, 1), (0.5, 1), (-1, 2), (0, 2), (1, 2), (-1.5, 3), (-0.5, 3), (0.5, 3), (1.5, 3)]

LAYER_GROUND = 8
LAYER_IGNORE_RAYCAST = 2

WHITE = [1, 1, 1, 1]
INK = [0.08, 0.09, 0.16, 1]
GOLD = [1.0, 0.78, 0.2, 1]
PANEL = [0.06, 0.08, 0.2, 0.86]
PAPER = [0.98, 0.97, 0.93, 1]
BUTTON = [0.95, 0.35, 0.2, 1]
BUTTON_ALT = [0.2, 0.55, 0.95, 1]


def obj(name, position=None, rotation=None, scale=None, components=None, children=None, **extra):
    o = {"name": name}
    if position is not None:
        o["position"] = position
    if rotation is not None:
        o["rotation"] = rotation
    if scale is not None:
        o["scale"] = scale
    o.update(extra)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def mesh(mesh_path, material, texture=None, color=None, **extra):
    c = {"type": "MeshRenderer", "mesh": mesh_path, "material": material}
    if texture:
        c["texture"] = texture
    if color:
        c["color"] = color
    c.update(extra)
    return c


def box(center, size, trigger=False, **extra):
    c = {"type": "BoxCollider", "center": center, "size": size}
    if trigger:
        c["isTrigger"] = True
    c.update(extra)
    return c


# ---------------------------------------------------------------------------------------------
# The pin: a lathed profile of a real ten-pin (height 15 in, belly 4.766 in across).
PIN_PROFILE = [  # (height, radius) in world units
    (0.0, 0.20), (0.15, 0.30), (0.45, 0.41), (0.8, 0.465), (1.05, 0.469), (1.35, 0.44),
    (1.7, 0.34), (2.0, 0.22), (2.2, 0.18), (2.45, 0.21), (2.7, 0.245), (2.88, 0.2), (3.0, 0.0)]


def pin_hull_points(segments=12):
    pts = []
    for h, r in PIN_PROFILE:
        if r == 0:
            pts.append([0.0, h, 0.0])
            continue
        for k in range(segments):
            a = 2 * math.pi * k / segments
            pts.append([round(r * math.cos(a), 4), h, round(r * math.sin(a), 4)])
    return pts


def pins():
    out = []
    for n, (col, row) in enumerate(PIN_SPOTS):
        x, z = col * SPACING, HEAD_PIN_Z + row * ROW
        out.append({"template": "pin", "name": f"pin{n}", "position": [round(x, 3), 0.0, round(z, 3)]})
    return out


PIN_TEMPLATE = obj("pin", tag="pinTag", components=[
    {"type": "Rigidbody", "mass": 1.55, "centerOfMass": [0, 1.16, 0], "drag": 0.1, "angularDrag": 0.3},
    {"type": "ConvexHullCollider", "points": pin_hull_points(), "friction": 0.8, "restitution": 0.67},
    mesh("Meshes/pin", "pinMaterial", texture="Textures/pin"),
])


def fall_triggers():
    # A small box around each standing pin's head: a pin that tips, or is pushed off its
    # spot, takes its head out of the box.
    out = []
    for n, (col, row) in enumerate(PIN_SPOTS):
        x, z = col * SPACING, HEAD_PIN_Z + row * ROW
        out.append(obj(f"fallTrigger{n}", position=[round(x, 3), 2.72, round(z, 3)], layer=LAYER_IGNORE_RAYCAST,
                       components=[box([0, 0, 0], [0.55, 0.4, 0.55], trigger=True), {"type": "fallTrigger"}]))
    return out


def pin_shadows():
    # A flat shadow under each pin, turned away from the light through the pin's top. The
    # shadow object sits on the ground under the pin's foot; its quad runs from there along the
    # object's forward axis, about as long as a standing pin's shadow.
    length, width = 3.0, 0.85
    yaw = round(math.degrees(math.atan2(1.7, -1.0)), 3)  # forward along the light, (1.7, 0, -1)
    out = []
    for n, (col, row) in enumerate(PIN_SPOTS):
        x, z = col * SPACING, HEAD_PIN_Z + row * ROW
        out.append(obj(f"pinShadow{n}", position=[round(x, 3), 0.0, round(z, 3)], rotation=[0, yaw, 0],
                       layer=LAYER_IGNORE_RAYCAST, components=[
                           {"type": "pinShadowScript", "targetPinRigidbody": f"pins/pin{n}",
                            "layerMaskGround": 1 << LAYER_GROUND}],
                       children=[obj("pinShadowMesh", position=[0, 0.025, length / 2 - 0.2],
                                     scale=[width, 1, length], layer=LAYER_IGNORE_RAYCAST, components=[
                                         mesh("Meshes/shadowQuad", "pinShadowMaterial",
                                              texture="Textures/shadowBlob", color=[0, 0, 0, 0.45],
                                              shader="shadow")])]))
    return obj("pinShadows", children=out)


def wiper():
    # The sweeping bar: an animator moves wiperMesh1; the bar and its collision point hang below.
    up, down, front, back = 9.7, 1.8, 86.0, 101.0
    bar = obj("wiperMesh3", position=[0, 0, 0], children=[
        obj("collisionPos", position=[0, 0, 0]),
        # The bar hangs below its collision point: down, its lower edge skims the deck.
        obj("wiperBar", position=[0, -1.8, 0], components=[
            {"type": "Rigidbody", "isKinematic": True, "mass": 50},
            box([0, 0.8, 0], [12.0, 1.6, 0.3], friction=0.2),  # clear of the kickbacks
        ], children=[
            obj("wiperBarMesh", position=[0, 0.8, 0], scale=[12.0 / 13.5, 1, 1],
                components=[mesh("Meshes/wiperBar", "wiperMaterial", color=[0.75, 0.76, 0.8, 1])]),
        ]),
    ])
    arm = obj("wiperMesh2", position=[0, 0, 0], children=[bar],
              components=[mesh("Meshes/wiperArm", "wiperMaterial")])
    clips = {
        "parameters": {"fallParameter": False, "swipeParameter": False},
        "default": "Up",
        "states": [
            {"name": "Up", "clip": {"length": 0.1, "loop": False, "tracks": [
                {"path": "wiperMesh1", "property": "position", "keys": [[0, 0, up, front]]}]}},
            {"name": "Down", "clip": {"length": 0.7, "loop": False, "tracks": [
                {"path": "wiperMesh1", "property": "position", "keys": [[0, 0, up, front], [0.7, 0, down, front]]}]}},
            {"name": "Sweep", "clip": {"length": 2.0, "loop": False, "tracks": [
                {"path": "wiperMesh1", "property": "position",
                 "keys": [[0, 0, down, front], [0.8, 0, down, back], [1.4, 0, down, front], [2.0, 0, up, front]]}]}},
        ],
        "transitions": [
            {"from": "Up", "to": "Down", "when": {"fallParameter": True}},
            {"from": "Sweep", "to": "Down", "when": {"fallParameter": True}},
            {"from": "Down", "to": "Sweep", "when": {"swipeParameter": True}},
            {"from": "Up", "to": "Sweep", "when": {"swipeParameter": True}},
        ],
    }
    anim = {"type": "Animator"}
    anim.update(clips)
    return obj("wiper1", position=[0, 0, 0], components=[anim], children=[
        obj("wiperMesh1", position=[0, up, front], children=[arm])])


def level():
    lane_len = PIT_EDGE_Z - FOUL_LINE_Z
    lane_mid = (PIT_EDGE_Z + FOUL_LINE_Z) / 2
    gutter_mid = (LANE_HALF_WIDTH + GUTTER_OUTER) / 2
    gutter_w = GUTTER_OUTER - LANE_HALF_WIDTH
    # The ball slides all the way (its body does not turn), so the oiled lane and the gutters
    # must be slick enough for the slowest throw (30 units/s) to reach the pit.
    lane_friction = 0.01
    children = [
        obj("laneWood2", position=[0, 0, 0], layer=LAYER_GROUND, components=[
            mesh("Meshes/lane", "groundMaterial", texture="Textures/floor0", shader="mirrorFloor"),
            # Thick, so a pin driven into it is always pushed back out of the top.
            box([0, -2.0, lane_mid], [LANE_HALF_WIDTH * 2, 4.0, lane_len], friction=lane_friction, restitution=0.1),
        ]),
        obj("approach", position=[0, 0, 0], layer=LAYER_GROUND, components=[
            mesh("Meshes/approach", "approachMaterial", texture="Textures/approachWood"),
            box([0, -0.5, -65.5], [14, 1.0, 19], friction=0.3),
        ]),
        obj("pinDeck", position=[0, 0, 0], layer=LAYER_GROUND, components=[
            mesh("Meshes/pinDeck", "pinDeckMaterial", texture="Textures/floor0"),
        ]),
    ]
    for side, sx in (("Left", -1), ("Right", 1)):
        children.append(obj(f"gutter{side}", position=[0, 0, 0], layer=LAYER_GROUND, components=[
            mesh(f"Meshes/gutter{side}", "gutterMaterial", texture="Textures/gutter"),
            box([sx * gutter_mid, GUTTER_BOTTOM - 1.5, lane_mid], [gutter_w, 3.0, lane_len], friction=lane_friction),
            box([sx * (GUTTER_OUTER + 0.25), 0.5, lane_mid], [0.5, 3.0, lane_len], friction=lane_friction),
        ]))
        # The whole gutter from a few units past the foul line into the pit, so a ball that drops
        # into it beside the deck is a gutter ball too.
        gutter_start, gutter_end = FOUL_LINE_Z + 5, PIT_EDGE_Z + 1.5
        children.append(obj("gutterballTrigger", position=[sx * (gutter_mid + 0.1), -0.45,
                                                           (gutter_start + gutter_end) / 2],
                            layer=LAYER_IGNORE_RAYCAST,
                            components=[box([0, 0, 0], [gutter_w - 0.2, 0.5, gutter_end - gutter_start], trigger=True)]))
        children.append(obj(f"kickback{side}", position=[0, 0, 0], components=[
            mesh(f"Meshes/kickback{side}", "kickbackMaterial", texture="Textures/kickback"),
            box([sx * 6.35, 1.75, 93.0], [0.5, 10.5, 26.0], friction=0.3, restitution=0.5),
        ]))
    # Dividers between this lane and the next keep flying pins on the table, and a floor under
    # everything catches anything that still gets away.
    children.append(obj("dividers", position=[0, 0, 0], components=[
        box([-(GUTTER_OUTER + 0.75), 4.0, lane_mid], [0.5, 10.0, lane_len + 30]),
        box([GUTTER_OUTER + 0.75, 4.0, lane_mid], [0.5, 10.0, lane_len + 30]),
        box([0, -8.5, lane_mid], [40.0, 1.0, lane_len + 60], friction=0.8),
    ]))
    children += [
        obj("pit", position=[0, 0, 0], layer=LAYER_GROUND, components=[
            mesh("Meshes/pit", "pitMaterial", texture="Textures/pitDark"),
            box([0, PIT_FLOOR - 1.5, (PIT_EDGE_Z + PIT_BACK_Z) / 2], [15, 3.0, PIT_BACK_Z - PIT_EDGE_Z], friction=0.8,
                restitution=0.1),
            box([0, 2.0, PIT_BACK_Z + 0.5], [15, 12, 1.0], friction=0.8, restitution=0.15),
        ]),
        obj("endTrigger", position=[0, -1.0, 100.5], layer=LAYER_IGNORE_RAYCAST,
            components=[box([0, 0, 0], [15, 5.0, 10.0], trigger=True)]),
        obj("maskMesh", position=[0, 9.5, 97.0], components=[
            mesh("Meshes/backdrop", "maskMaterial", texture="Textures/mask0", shader="unlit")]),
        obj("pinSetter", position=[0, 9.0, 91.2], components=[
            mesh("Meshes/pinSetter", "pinSetterMaterial", texture="Textures/pinSetter")]),
        wiper(),
    ]
    return obj("levelParent", children=children)


def mirror_objects(objects):
    """The polished lane: the floor mirrors what stands and rolls on it, through the camera
    "cameraReflection" that only the floor's DiffuseReflection draws (it is off otherwise)."""
    level_parent = next(o for o in objects if o["name"] == "levelParent")
    lane = next(o for o in level_parent["children"] if o["name"] == "laneWood2")
    lane["components"].append({"type": "DiffuseReflection", "m_TextureSize": 512})
    # Where nothing is reflected the floor mixes in this: the dim, warm hall above the lane.
    objects.append(obj("cameraReflection", position=[0, -9, -48], components=[
        {"type": "Camera", "clearColor": [0.62, 0.47, 0.31, 1]}]))
    return objects


def world():
    return mirror_objects([
        obj("camera", position=[0, 9, -48], rotation=[9.5, 0, 0], tag="MainCamera",
            components=[{"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 400,
                         "clearColor": [0.05, 0.05, 0.09, 1]}]),
        obj("cameraMainMenuParent", position=[0, 9, -48], rotation=[9.5, 0, 0]),
        obj("cameraInGameParent", position=[0, 7.0, -68.5], rotation=[12, 0, 0]),
        obj("cameraBallSelectParent", position=[-40, 3.2, -66], rotation=[8, 0, 0]),
        obj("cameraAlleySelectParent", position=[0, 7.5, 62], rotation=[3, 0, 0]),
        level(),
        obj("pins", children=pins()),
        pin_shadows(),
        obj("fallTriggers", children=fall_triggers()),
        obj("ball", position=BALL_START, tag="Player", components=[
            {"type": "Rigidbody", "mass": 7.0, "freezeRotation": True, "ccd": True, "drag": 0.05, "angularDrag": 0.05},
            {"type": "SphereCollider", "radius": BALL_RADIUS, "friction": 0.01, "restitution": 0.67},
            {"type": "AudioSource"},
            {"type": "mainScript", "layerMaskGround": 1 << LAYER_GROUND,
             "groundTextureArray": ["Textures/floor0", "Textures/floor1", "Textures/floor2", "Textures/floor3"],
             "maskTextureArray": ["Textures/mask0", "Textures/mask1", "Textures/mask2", "Textures/mask3"]},
        ], children=[
            obj("ballMesh", components=[mesh("Meshes/ball", "ballMaterial", texture="Textures/0")]),
        ]),
        obj("ballShadow", position=[BALL_START[0], 0.02, BALL_START[2]], layer=LAYER_IGNORE_RAYCAST, components=[
            mesh("Meshes/shadowQuad", "shadowMaterial", texture="Textures/shadowBlob", color=[0, 0, 0, 0.55],
                 shader="shadow")], scale=[2.2, 1, 2.2], children=[
            obj("ballShadowGutter", position=[0, -0.7, 0], components=[
                mesh("Meshes/shadowQuad", "shadowMaterial", texture="Textures/shadowBlob")])]),
        obj("wiperShadow", position=[0, 0.03, 85.0], scale=[14, 1, 4], layer=LAYER_IGNORE_RAYCAST, components=[
            mesh("Meshes/shadowQuad", "wiperShadowMaterial", texture="Textures/shadowBlob", color=[1, 1, 1, 0],
                 shader="shadow")]),
        obj("touchTrail", position=[0, -50, 0], layer=LAYER_IGNORE_RAYCAST, components=[
            mesh("Meshes/shadowQuad", "trailMaterial", texture="Textures/touchTrail", shader="transparent")]),
        obj("ballSelectionParent", position=[-40, 0, -56], children=[obj("ballsLocked", active=False)]),
        obj("changeAlleyParent", position=[0, 0, 80], active=False),
        obj("music", components=[{"type": "AudioSource", "loop": False}, {"type": "musicPlayer"}]),
        obj("ballRollingSoundObj", components=[{"type": "AudioSource", "clip": "Sounds/ballRolling", "loop": True}]),
        obj("uiSounds", components=[{"type": "AudioSource"}]),
        obj("AdMob", components=[{"type": "adMobScript"}]),
    ])


# ---------------------------------------------------------------------------------------------
# The interface. Reference resolution 1080 x 1920, portrait; y up, origin bottom-left.

def rect(anchor_min, anchor_max=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {"anchorMin": list(anchor_min), "anchorMax": list(anchor_max or anchor_min), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def ui(name, r, components=None, children=None, **extra):
    o = {"name": name, "rect": r}
    o.update(extra)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def call(operation, argument=None, target="ball", component="mainScript"):
    b = {"target": target, "component": component, "operation": operation}
    if argument is not None:
        b["argument"] = argument
    return b


ALIGN = {"center": "middleCenter", "left": "middleLeft", "right": "middleRight"}


def text(value, size=48, color=WHITE, align="center", bold=True):
    return {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": ALIGN[align], "bold": bold}


def image(sprite="Textures/UI/panel", color=WHITE, **extra):
    c = {"type": "Image", "sprite": sprite, "color": color}
    c.update(extra)
    return c


def label(name, value, r, size=48, color=WHITE, align="center"):
    return ui(name, r, components=[text(value, size, color, align)])


def name_label(name, r, size=48, color=WHITE, align="center"):
    """A text that shows a player's name: one line, cut at its edges however long the name."""
    return ui(name, r, components=[dict(text("", size, color, align), wrap=False, clip=True)])


def button(name, caption, r, *actions, color=BUTTON, size=54, click_sound=True):
    clicks = list(actions)
    if click_sound:
        clicks.append(call("playButtonClickSound"))
    return ui(name, r, components=[image("Textures/UI/button", color), {"type": "Button", "onClick": clicks}],
              children=[label("Text", caption, rect((0, 0), (1, 1), size=(0, 0)), size=size)])


def full():
    return rect((0, 0), (1, 1), size=(0, 0))


def centre(y, w=640, h=130):
    return rect((0.5, 0.5), pos=(0, y), size=(w, h))


def screen(name, children, backdrop=None):
    kids = []
    if backdrop is not None:
        kids.append(ui("Backdrop", full(), components=[image("", backdrop)]))
    kids += children
    return ui(name, full(), children=kids)


def main_menu():
    return screen("MainMenu", [
        ui("GameName", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -180), size=(900, 300)),
           components=[image("Textures/UI/logo")]),
        button("PlayBtn", "PLAY", centre(-120, 640, 150), call("switchScreen", "ModeSelect"), call("gameNameOut")),
        button("ChangeAlleyBtn", "ALLEY", centre(-300), call("switchScreen", "ChangeAlley"), color=BUTTON_ALT),
        button("StatsBtn", "STATS", rect((0.5, 0.5), pos=(-170, -470), size=(300, 120)), call("switchScreen", "Stats"),
               color=BUTTON_ALT, size=44),
        button("HighScoresBtn", "BEST", rect((0.5, 0.5), pos=(170, -470), size=(300, 120)),
               call("switchScreen", "HighScores"), color=BUTTON_ALT, size=44),
        button("SettingsBtn", "SETTINGS", rect((0.5, 0.5), pos=(-170, -620), size=(300, 120)),
               call("switchScreen", "Settings"), color=BUTTON_ALT, size=40),
        button("AboutBtn", "ABOUT", rect((0.5, 0.5), pos=(170, -620), size=(300, 120)), call("switchScreen", "About"),
               color=BUTTON_ALT, size=44),
        ui("CheatBtn", rect((1, 1), pivot=(1, 1), pos=(0, 0), size=(140, 140)),
           components=[image("Textures/UI/panel", [1, 1, 1, 0]), {"type": "Button", "onClick": [call("onClickCheatBtn")]}]),
    ])


def mode_select():
    return screen("ModeSelect", [
        label("Title", "CHOOSE A GAME", centre(560, 900, 120), size=72, color=GOLD),
        button("SingleBtn", "1 PLAYER", centre(320), call("setGameMode", 0), call("setPlayerCount", 1),
               call("switchScreen", "EnterName")),
        button("VsCpuBtn", "VS CPU", centre(150), call("setGameMode", 1), call("setPlayerCount", 2),
               call("switchScreen", "EnterName")),
        label("PassLabel", "PASS AND PLAY", centre(-20, 900, 90), size=48),
        button("Players2Btn", "2", rect((0.5, 0.5), pos=(-220, -150), size=(180, 150)), call("setGameMode", 0),
               call("setPlayerCount", 2), call("switchScreen", "EnterName"), color=BUTTON_ALT, size=64),
        button("Players3Btn", "3", rect((0.5, 0.5), pos=(0, -150), size=(180, 150)), call("setGameMode", 0),
               call("setPlayerCount", 3), call("switchScreen", "EnterName"), color=BUTTON_ALT, size=64),
        button("Players4Btn", "4", rect((0.5, 0.5), pos=(220, -150), size=(180, 150)), call("setGameMode", 0),
               call("setPlayerCount", 4), call("switchScreen", "EnterName"), color=BUTTON_ALT, size=64),
        button("BackBtn", "BACK", centre(-600, 400, 120), call("backButtonFunctions"), color=PANEL, size=44),
    ], backdrop=[0, 0, 0, 0.35])


def enter_name():
    fields = []
    for n in range(4):
        fields.append(ui(f"NamePlayer{n + 1}", centre(380 - n * 170, 760, 130), components=[
            image("Textures/UI/button", [1, 1, 1, 0.92]),
            {"type": "InputField", "text": f"Player {n + 1}", "defaultText": f"Player {n + 1}", "characterLimit": 12,
             "placeholder": f"PLAYER {n + 1}", "textComponent": "Text"},
        ], children=[label("Text", f"Player {n + 1}", rect((0, 0), (1, 1), size=(-60, 0)), size=52, color=INK)]))
    return screen("EnterName", [label("Title", "ENTER NAMES", centre(620, 900, 120), size=72, color=GOLD)] + fields + [
        button("StartBtn", "START", centre(-420, 640, 150), call("onClickStartGameBtn")),
        button("BackBtn", "BACK", centre(-600, 400, 120), call("backButtonFunctions"), color=PANEL, size=44),
    ], backdrop=[0, 0, 0, 0.35])


def in_game():
    # A bowling score sheet: ten frame cells (the tenth wider, for three balls), each with its
    # number, its ball boxes along the top right and the running total underneath.
    def cell_x(frame):
        return 15 + frame * 100

    def cell_w(frame):
        return 150 if frame == 9 else 100

    cells = []
    for frame in range(10):
        cells.append(ui(f"Cell{frame}", rect((0, 1), pivot=(0, 1), pos=(cell_x(frame), -10), size=(cell_w(frame), 150)),
                        components=[image("", INK, raycastTarget=False)], children=[
            ui("Inner", rect((0, 0), (1, 1), size=(-4, -4)), components=[image("", PAPER, raycastTarget=False)]),
            label("Number", str(frame + 1), rect((0, 1), pivot=(0, 1), pos=(6, -4), size=(40, 30)), size=22,
                  color=[0.4, 0.4, 0.45, 1], align="left"),
        ]))
    score_boxes = []
    for n in range(21):
        frame = min(n // 2, 9)
        slot = n - 2 * frame
        w = 36
        x = cell_x(frame) + cell_w(frame) - (2 if frame < 9 else 3) * w + slot * w - 2
        score_boxes.append(ui(f"Box{n}", rect((0, 1), pivot=(0, 1), pos=(x, -12), size=(w, 48)),
                              components=[image("", [0.85, 0.84, 0.8, 1], raycastTarget=False)]))
        score_boxes.append(label(f"Score{n}", "", rect((0, 1), pivot=(0, 1), pos=(x, -12), size=(w, 48)), size=32,
                                 color=INK))
    totals = [label(f"Total{n}", "", rect((0, 1), pivot=(0, 1), pos=(cell_x(n), -70), size=(cell_w(n), 80)), size=44,
                    color=INK) for n in range(10)]
    score_boxes = cells + score_boxes
    names = [ui(f"NameBtn{n}", rect((0, 0), pivot=(0, 0), pos=(n * 150, 0), size=(150, 90)), components=[
        image("Textures/UI/button", BUTTON_ALT), {"type": "Button", "onClick": [call("scorecardNamesBtnsOnClick", n)]}],
        children=[name_label("Text", rect((0, 0), (1, 1), size=(-16, 0)), size=36)]) for n in range(4)]
    pins = []
    for n, (col, row) in enumerate(PIN_SPOTS):
        pins.append(ui(f"Front{n}", rect((0.5, 0.5), pos=(col * 44, 70 - row * 40), size=(36, 36)),
                       components=[image("Textures/UI/pinIconUp")]))
    # Hidden, the scorecard hangs just above the top edge (anchored y 0) with its arrow and the
    # pin display peeking out below; shown, it slides down by its own height.
    scorecard = ui("ScorecardParent", rect((0.5, 1), pivot=(0.5, 0), pos=(0, -280), size=(1080, 270)), children=[
        ui("Scorecard", rect((0, 1), pivot=(0, 1), pos=(0, 0), size=(1080, 175)),
           components=[image("", [0.97, 0.96, 0.92, 0.97])], children=score_boxes + totals),
        ui("NamesGroup", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -178), size=(600, 90)), children=names),
        # Turned half round when the card is shown, about its own centre.
        ui("Arrow", rect((0.5, 0), pivot=(0.5, 0.5), pos=(0, -60), size=(130, 100)), components=[
            image("Textures/UI/panel", [0, 0, 0, 0.25]), {"type": "Button", "onClick": [call("onClickScorecardArrow")]}],
           children=[ui("Icon", rect((0.5, 0.5), size=(80, 60)), rotation=[0, 0, -90],
                        components=[image("Textures/UI/arrow", raycastTarget=False)])]),
        ui("PinsDisplay", rect((1, 0), pivot=(1, 1), pos=(-20, -10), size=(200, 180)),
           children=[ui("Back", full(), components=[image("Textures/UI/panel", [0, 0, 0, 0.3], raycastTarget=False)])] + pins),
    ])
    return screen("InGame", [
        scorecard,
        # Hidden just off the left edge (anchored x 0); shown, it slides in.
        ui("CurTurnDisplay", rect((0, 1), pivot=(1, 1), pos=(560, -300), size=(520, 110)), components=[
            image("Textures/UI/button", PANEL)], children=[name_label("Name", rect((0, 0), (1, 1), size=(-40, 0)), size=52)]),
        ui("TermDisplayParent", rect((0.5, 0.5), pos=(0, 250), size=(1000, 260)), children=[
            ui("TermDisplay", rect((0.5, 0.5), size=(1024, 256)), components=[
                image("Textures/Terms/0", raycastTarget=False),
                {"type": "termScript", "termsTextures": [f"Textures/Terms/{n}" for n in range(5)],
                 "termsTextureSize": [1024, 256]}]),
            ui("ParticleParent", rect((0.5, 0.5), size=(10, 10)), children=[
                ui("Particle", rect((0.5, 0.5)), components=[term_burst()])])]),
        ui("BottomBlinkingText", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 260), size=(900, 90)), active=False,
           components=[text("", 56, GOLD)]),
        ui("PauseBtn", rect((0, 0), pivot=(0, 0), pos=(10, 10), size=(150, 150)), components=[
            image("Textures/UI/pause"), {"type": "Button", "onClick": [call("backButtonFunctions"),
                                                                      call("playButtonClickSound")]}]),
    ])


def pause():
    return screen("Pause", [
        label("Title", "PAUSED", centre(480, 900, 140), size=90, color=GOLD),
        button("ResumeBtn", "RESUME", centre(220), call("backButtonFunctions")),
        button("HelpBtn", "HOW TO PLAY", centre(60), call("onClickHelp"), color=BUTTON_ALT, size=46),
        button("SettingsBtn", "SETTINGS", centre(-100), call("switchScreen", "Settings"), color=BUTTON_ALT),
        button("RestartBtn", "RESTART", centre(-260), call("callbackRestart"), color=BUTTON_ALT),
        button("QuitBtn", "MAIN MENU", centre(-420), call("callbackQuit"), color=PANEL),
    ], backdrop=[0, 0, 0, 0.55])


def term_burst():
    """Sparks that fly out of the term banner once."""
    return {"type": "ParticleSystem", "duration": 0.3, "loop": False, "playOnAwake": False, "emissionRate": 0,
            "burstCount": 60, "lifetime": 1.1, "startSpeed": 900, "startSize": 34, "gravity": 900,
            "coneAngle": 180, "shapeRadius": 120, "startColor": [1.0, 0.86, 0.3, 1], "endColor": [1.0, 0.45, 0.1, 0],
            "texture": "Textures/UI/star", "maxParticles": 120}


def confetti():
    """Celebration stars falling over the result panel while it is shown."""
    return {"type": "ParticleSystem", "duration": 2.0, "loop": True, "playOnAwake": True, "emissionRate": 28,
            "burstCount": 30, "lifetime": 2.6, "startSpeed": 260, "startSize": 40, "gravity": 420,
            "coneAngle": 70, "shapeRadius": 480, "startColor": [1.0, 0.85, 0.3, 1], "endColor": [1.0, 0.5, 0.9, 0],
            "texture": "Textures/UI/star", "maxParticles": 200}


def game_over():
    def panel(name, kids):
        return ui(name, centre(170, 940, 860), active=False, components=[image("Textures/UI/panel", PANEL)],
                  children=kids)

    def divider(y):
        return ui("Divider", centre(y, 760, 6), components=[image("", [1, 1, 1, 0.25], raycastTarget=False)])

    return screen("GameOver", [
        label("Heading", "GAME OVER", centre(720, 900, 140), size=96, color=GOLD),
        # Celebration particles, behind the panels; switched off for a lost match.
        ui("ParticleParent", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -60), size=(10, 10)), children=[
            ui("Confetti", rect((0.5, 0.5)), rotation=[90, 0, 0], components=[confetti()])]),
        ui("Panels", full(), children=[
            panel("Draw", [
                label("Title", "DRAW!", centre(90, 820, 200), size=150, color=GOLD),
                label("SubTitle", "NOBODY WINS THIS ONE", centre(-110, 820, 80), size=48),
                label("Hint", "PLAY AGAIN TO SETTLE IT", centre(-220, 820, 70), size=38, color=[1, 1, 1, 0.7]),
            ]),
            panel("SinglePlayer", [
                label("Title", "YOUR SCORE", centre(300, 820, 100), size=60, color=[1, 1, 1, 0.85]),
                label("ScoreText", "0", centre(100, 820, 260), size=220, color=GOLD),
                ui("NewBestScore", centre(-200, 660, 150), active=False, components=[
                    image("Textures/UI/button", [0.95, 0.35, 0.2, 1])], children=[
                    ui("StarLeft", rect((0, 0.5), pos=(70, 0), size=(110, 110)),
                       components=[image("Textures/UI/star", GOLD, raycastTarget=False)]),
                    ui("StarRight", rect((1, 0.5), pos=(-70, 0), size=(110, 110)),
                       components=[image("Textures/UI/star", GOLD, raycastTarget=False)]),
                    ui("Text", rect((0, 0), (1, 1), size=(-240, 0)), components=[
                        dict(text("NEW BEST!", 60), wrap=False)])]),
            ]),
            panel("VsCPU", [
                name_label("NamePlayer1Text", rect((0.5, 0.5), pos=(-215, 310), size=(400, 90)), size=52),
                label("CPUText", "CPU", rect((0.5, 0.5), pos=(215, 310), size=(400, 90)), size=52),
                label("ScorePlayer1Text", "", rect((0.5, 0.5), pos=(-215, 150), size=(400, 200)), size=150, color=GOLD),
                label("VsText", "VS", rect((0.5, 0.5), pos=(0, 150), size=(120, 100)), size=52,
                      color=[1, 1, 1, 0.6]),
                label("ScorePlayer2Text", "", rect((0.5, 0.5), pos=(215, 150), size=(400, 200)), size=150, color=GOLD),
                divider(10),
                label("WinnerLabel", "WINNER", centre(-90, 820, 80), size=48, color=[1, 1, 1, 0.8]),
                name_label("WinnerNameText", centre(-210, 820, 130), size=90, color=GOLD),
            ]),
            panel("PassNPlay", [
                label("WinnerLabel", "WINNER", centre(340, 820, 80), size=48, color=[1, 1, 1, 0.8]),
                name_label("NameText", centre(235, 820, 130), size=90, color=GOLD),
                divider(150),
                label("ScoresLabel", "FINAL SCORES", centre(90, 820, 70), size=40, color=[1, 1, 1, 0.7]),
                ui("AllScoresText", centre(-130, 820, 360), components=[
                    dict(text("", 56), lineSpacing=1.15, wrap=False, clip=True)]),
            ]),
        ]),
        ui("ButtonsPlace", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 150), size=(900, 420)), children=[
            ui("Buttons", full(), active=False, children=[
                button("PlayAgainBtn", "PLAY AGAIN", centre(120, 680, 150), call("onClickPlayAgainBtn")),
                button("StatsBtn", "STATS", rect((0.5, 0.5), pos=(-175, -60), size=(330, 130)),
                       call("onClickGameOverStats"), color=BUTTON_ALT, size=46),
                button("MenuBtn", "MENU", rect((0.5, 0.5), pos=(175, -60), size=(330, 130)), call("quitToMainMenu"),
                       color=BUTTON_ALT, size=46)])]),
    ], backdrop=[0, 0, 0, 0.55])


# The statistics screen: each figure is a shared value of the controller, by its field name.
STATS_ROWS = [
    ("GamesPlayed", "GAMES PLAYED", "totalGamesPlayed"),
    ("Throws", "BALLS THROWN", "totalThrowsVal"),
    ("Strikes", "STRIKES", "totalStrikesVal"),
    ("Spares", "SPARES", "totalSparesVal"),
    ("TotalScore", "TOTAL SCORE", "totalScore"),
    ("BestScore", "BEST SCORE", "bestScore"),
    ("AverageScore", "AVERAGE SCORE", "averageScore"),
    ("TimePlayed", "TIME PLAYED", "totalTimeFormated"),
]


def stat_value_widgets(variable):
    """The interface widgets that fill a statistics figure from the controller's field
    `variable` each time the screen comes in; they join with the interface widgets."""
    return []


def stats():
    rows = []
    for n, (name, caption, variable) in enumerate(STATS_ROWS):
        y = 470 - n * 106
        rows.append(ui(name, centre(y, 900, 94), components=[
            image("", [1, 1, 1, 0.06 if n % 2 else 0.12], raycastTarget=False)], children=[
            label("Label", caption, rect((0, 0), (0.62, 1), pivot=(0, 0.5), pos=(40, 0), size=(-40, 0)), size=44,
                  align="left"),
            ui("Value", rect((0.62, 0), (1, 1), pivot=(1, 0.5), pos=(-40, 0), size=(-40, 0)),
               components=[text("", 52, GOLD, "right")] + stat_value_widgets(variable)),
        ]))
    return screen("Stats", [
        label("Title", "STATISTICS", centre(660, 900, 130), size=80, color=GOLD),
        ui("Rows", full(), children=rows),
        button("ResetBtn", "RESET STATS", centre(-430, 520, 120), call("askResetStats"), color=BUTTON, size=44),
        button("BackBtn", "BACK", centre(-620, 400, 120), call("backButtonFunctions"), color=PANEL, size=44),
    ], backdrop=[0, 0, 0, 0.6])


def high_scores():
    medals = [GOLD, [0.82, 0.84, 0.9, 1], [0.85, 0.55, 0.3, 1], WHITE, WHITE]
    places = [ui(f"Place{n + 1}", centre(360 - n * 130, 900, 110), components=[
        image("", [1, 1, 1, 0.12 if n % 2 == 0 else 0.06], raycastTarget=False)], children=[
        label("Rank", str(n + 1), rect((0, 0.5), pivot=(0, 0.5), pos=(30, 0), size=(90, 100)), size=60,
              color=medals[n])]) for n in range(5)]
    return screen("HighScores", [
        label("Title", "HIGH SCORES", centre(660, 900, 130), size=80, color=GOLD),
        ui("Places", full(), children=places),
        # One line per place, "name :  score", written by the controller over the rows above.
        ui("Texts", rect((0.5, 0.5), pos=(55, 100), size=(770, 650)), components=[
            dict(text("", 54, WHITE, "left"), lineSpacing=2.0, wrap=False, clip=True)]),
        ui("GameCenterBtn", centre(-420, 400, 110), components=[image("Textures/UI/button", BUTTON_ALT),
                                                                {"type": "Button", "onClick": [call("goToGameCenter")]}]),
        button("BackBtn", "BACK", centre(-620, 400, 120), call("backButtonFunctions"), color=PANEL, size=44),
    ], backdrop=[0, 0, 0, 0.6])


def settings():
    def toggle(name, caption, y, on_change):
        return ui(name, centre(y, 760, 120), components=[
            image("Textures/UI/toggleOff"), {"type": "Toggle", "isOn": True, "onValueChanged": on_change}],
            children=[label("Label", caption, rect((0, 0), (1, 1), pivot=(0, 0.5), pos=(130, 0), size=(-130, 0)),
                            size=44, align="left")])
    return screen("Settings", [
        label("Title", "SETTINGS", centre(620, 900, 130), size=80, color=GOLD),
        toggle("SoundToggle", "SOUND EFFECTS", 400, [call("onSoundEnabledToggle")]),
        label("MusicLabel", "MUSIC", centre(250, 760, 80), size=44),
        ui("MusicSlider", centre(150, 760, 80), components=[
            image("Textures/UI/sliderBar"),
            {"type": "Slider", "value": 0.55, "minValue": 0, "maxValue": 1, "handleRect": "Handle",
             "onValueChanged": [call("onMusicSliderValueChange")]}],
           children=[ui("Handle", rect((0, 0.5), size=(90, 90)), components=[image("Textures/UI/sliderKnob")])]),
        label("SpinLabel", "SPIN", centre(0, 760, 80), size=44),
        toggle("SpinToggle1", "STEER AFTER THE THROW", -120, [call("setSpinToggleOption", True)]),
        toggle("SpinToggle2", "HOOK IN THE SWIPE", -260, [call("setSpinToggleOption", False)]),
        ui("SpinTooltip1", centre(-380, 900, 90), active=False,
           components=[text("SLIDE YOUR FINGER WHILE THE BALL ROLLS", 34)]),
        ui("SpinTooltip2", centre(-380, 900, 90), active=False,
           components=[text("SWING OUT AND BACK AT THE END OF THE SWIPE", 34)]),
        button("BackBtn", "BACK", centre(-600, 400, 120), call("backButtonFunctions"), color=PANEL, size=44),
    ], backdrop=[0, 0, 0, 0.55])


def simple(name, title, lines, backdrop=(0, 0, 0, 0.55)):
    return screen(name, [
        label("Title", title, centre(620, 900, 130), size=80, color=GOLD),
        label("Texts", lines, centre(40, 900, 900), size=44),
        button("BackBtn", "BACK", centre(-600, 400, 120), call("backButtonFunctions"), color=PANEL, size=44),
    ], backdrop=list(backdrop))


def canvas():
    screens = [
        main_menu(), mode_select(), enter_name(),
        simple("About", "KEGLARO", "TEN-PIN BOWLING\n\nSLIDE THE BALL, SWIPE UP TO THROW.\nMADE WITH CARE."),
        screen("BallSelect", [label("Title", "CHOOSE YOUR BALL", centre(760, 900, 120), size=64, color=GOLD)]),
        stats(),
        in_game(), pause(), game_over(),
        screen("MessageBox", [ui("Panel", centre(0, 900, 500), components=[image("Textures/UI/panel", PANEL)],
                                 children=[label("Text", "", centre(60, 820, 300), size=46)])],
               backdrop=[0, 0, 0, 0.5]),
        screen("Help", [
            label("Title", "HOW TO PLAY", centre(620, 900, 130), size=80, color=GOLD),
            label("Texts", "SLIDE THE BALL LEFT OR RIGHT\n\nSWIPE UP TO THROW\n\nSLIDE WHILE IT ROLLS TO CURVE IT\n\n"
                           "TAP TWICE ON THE BALL TO CHOOSE ANOTHER\n\nTAP ANYWHERE TO START", centre(0, 960, 1000), size=46),
        ], backdrop=[0, 0, 0, 0.6]),
        settings(),
        high_scores(),
        screen("ChangeAlley", [
            ui("RandomToggle", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 330), size=(700, 110)),
               components=[image("Textures/UI/toggleOff"), {"type": "Toggle", "isOn": True}],
               children=[label("Label", "RANDOM ALLEY", rect((0, 0), (1, 1), pivot=(0, 0.5), pos=(130, 0), size=(-130, 0)),
                               size=44, align="left")]),
        ]),
    ]
    return {"name": "Canvas", "rect": rect((0, 0), pivot=(0, 0), size=(1080, 1920)),
            "components": [{"type": "Canvas", "referenceWidth": 1080, "referenceHeight": 1920, "matchWidthOrHeight": 0.5}],
            "children": [ui("BannerAdPlace", rect((0.5, 1), pivot=(0.5, 1), size=(1080, 170)), active=False,
                            components=[image("Textures/UI/panel", [0, 0, 0, 0.4])])] + screens + [
                ui("RateGameMsg", centre(0, 900, 600), components=[{"type": "rateGameMsgScript"}])]}


def dumps(value, indent=0):
    """JSON with one key per line, but short lists of numbers kept on one line."""
    pad = " " * indent
    if isinstance(value, dict):
        if not value:
            return "{}"
        items = [f'{pad} {json.dumps(k)}: {dumps(v, indent + 1)}' for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        if all(not isinstance(v, (dict, list)) for v in value):
            return json.dumps(value)
        if all(isinstance(v, list) and all(not isinstance(x, (dict, list)) for x in v) for v in value):
            return "[" + ", ".join(json.dumps(v) for v in value) + "]"
        return "[\n" + ",\n".join(pad + " " + dumps(v, indent + 1) for v in value) + "\n" + pad + "]"
    return json.dumps(value)


def main():
    objects = world()
    objects.append(canvas())
    objects.append({"name": "EventSystem", "components": [{"type": "EventSystem"}]})
    scene = {"templates": {"pin": PIN_TEMPLATE}, "objects": objects}
    with open(OUT, "w") as f:
        f.write("// The game scene. Made by tools/scenes/make_game_scene.py; edit that and run it again.\n")
        f.write(dumps(scene))
        f.write("\n")


if __name__ == "__main__":
    main()

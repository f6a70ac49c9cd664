#!/usr/bin/env python3
"""Writes scenes/1.json, the game scene: the lane, the pin deck, the ball, the camera rigs, the
sound sources and the whole interface canvas with its fourteen screens.

The scene is data; this script is how it is edited. Run it after changing it and commit both:
    python3 tools/scenes/make_game_scene.py
World units are 12.7 cm; x across the lane, y up, z down the lane towards the pins."""

import json
import math
import os
import sys

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "scenes", "1.json")

# ---------------------------------------------------------------------------------------------
# Layout of the alley.
LANE_HALF_WIDTH = 4.15
FOUL_LINE_Z = -56.0
APPROACH_BACK_Z = -75.0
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
LAYER_NEVER_REFLECTED = 4  # DiffuseReflection::kNeverReflectedLayer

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


# Below these sizes on screen (bounding sphere across, pixels) a pin, and a neighbouring lane's
# rack, are drawn with the coarser mesh of the same shape.
PIN_LOD_PIXELS = 100
RACK_LOD_PIXELS = 120
# Below this size on screen the ball (rolling away, and always in the 256-pixel mirror) is drawn
# with its coarser mesh: 1,300 triangles instead of 3,200.
BALL_LOD_PIXELS = 80


def pins():
    out = []
    for n, (col, row) in enumerate(PIN_SPOTS):
        x, z = col * SPACING, HEAD_PIN_Z + row * ROW
        out.append({"template": "pin", "name": f"pin{n}", "position": [round(x, 3), 0.0, round(z, 3)]})
    return out


# Pin, ball and deck physics, tuned against a real lane with the pin-action bench
# (bench/pin_action_bench.cpp): pocket hits strike about four times in five and fall off
# gradually towards light and thin hits and towards head-on hits, head-on hits leave splits.
# Pairs of colliders mix their friction and restitution as the mean of the two (platform/physics)
# unless one of them asks for another way (the ball's "minimum" below), so each value is one side
# of a pair.
PHYSICS = {
    # 3 lb 6 oz, the lightest a real pin may be; with the 16 lb ball below, 4.7 to 1.
    "pin_mass": 1.55,
    # 5.8 in above the base: a real pin's weight sits low, in the belly.
    "pin_com_y": 1.16,
    # Pins fly and slide through air, not syrup: hardly any damping, so a pin knocked across the
    # deck still has the speed to take the next one down (the 4-7 and 6-10 carried, messengers).
    "pin_drag": 0.02,
    "pin_angular_drag": 0.05,
    # Pin against pin 0.5, and with the slick lane's 0.01 about 0.26 against the deck: a pin
    # driven into a neighbour glances off it often enough that a ball full on the head pin sends
    # the 2 and 3 past the 4 and 6 and leaves splits (2-4-7, 4-7, 7-10, 6-10), yet grips enough
    # to carry the 5 and the back row on a pocket hit. With 0.65 head-on balls struck one in
    # three and left a split in one non-strike in eight; with 0.8 fewer splits still.
    "pin_friction": 0.5,
    # Pin against pin 0.72, a lively new pin (a real one is 0.5 to 0.7): a pin driven into a
    # neighbour takes it along, and a ball full on the head pin sends the 2 and 3 flying past the
    # 4 and 6 often enough to leave splits. Against the deck about 0.4, the kickbacks about 0.6.
    "pin_restitution": 0.72,
    # A 16 lb ball (7.3 kg): heavy enough against the pins to drive through the pocket to the
    # 5 pin instead of bouncing off the head pin towards the gutter.
    "ball_mass": 7.3,
    "ball_drag": 0.05,
    # The ball's grip on a pin, the pins' own 0.5 (the smaller of the two): a head pin met
    # off-centre is dragged along the ball's path instead of squirted aside, and the ball is
    # held on its line instead of deflecting past the 5 pin, so a light hit still carries fairly often and the carry falls
    # off gradually (with the mean, 0.33, a ball 0.9 to 1.1 off the head pin struck one time in
    # fourteen and mostly left the 5-8). "minimum": against anything slicker the other's value
    # holds, so on the oiled lane and in the gutters the ball slides as before (0.01), all the
    # way to the pit.
    "ball_friction": 0.65,
    "ball_friction_combine": "minimum",
    # Ball against pin 0.2, again the smaller of the two: the ball's coverstock and its weight
    # take the blow, so the ball gives the head pin less of a kick sideways and deflects less.
    # With 0.52 the light side fell off a cliff; with nothing (0) pocket hits 0.6 to 0.8 off
    # the head pin carried one in two.
    "ball_restitution": 0.2,
    "ball_restitution_combine": "minimum",
    "lane_friction": 0.01,
    "lane_restitution": 0.1,
    # The side walls beside the deck: pins come back off them onto the deck (the kickbacks).
    "kickback_friction": 0.3,
    "kickback_restitution": 0.5,
}


def pin_template():
    p = PHYSICS
    return obj("pin", tag="pinTag", components=[
        {"type": "Rigidbody", "mass": p["pin_mass"], "centerOfMass": [0, p["pin_com_y"], 0], "drag": p["pin_drag"],
         "angularDrag": p["pin_angular_drag"]},
        {"type": "ConvexHullCollider", "points": pin_hull_points(), "friction": p["pin_friction"],
         "restitution": p["pin_restitution"]},
        # Far down the lane a pin is a few dozen pixels tall: the coarser pin looks the same there.
        mesh("Meshes/pin", "pinMaterial", texture="Textures/pin", lodMesh="Meshes/pinLow", lodPixels=PIN_LOD_PIXELS),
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
            obj("wiperBarMesh", position=[0, 0.8, 0],
                components=[mesh("Meshes/wiperBar", "wiperMaterial", texture="Textures/sweepBar")]),
        ]),
    ])
    # The bar's carriage: two arms up the sides of the deck, into the machine behind the masking.
    arm = obj("wiperMesh2", position=[0, 0, 0], children=[bar],
              components=[mesh("Meshes/wiperArm", "wiperArmMaterial", texture="Textures/pinSetter")])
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
    lane_friction = PHYSICS["lane_friction"]
    children = [
        obj("laneWood2", position=[0, 0, 0], layer=LAYER_GROUND, components=[
            mesh("Meshes/lane", "groundMaterial", texture="Textures/floor0", shader="mirrorFloor"),
            # Thick, so a pin driven into it is always pushed back out of the top. One box from
            # the back of the approach to the pit: a seam where the ball rolls makes it hop.
            box([0, -2.0, (PIT_EDGE_Z + APPROACH_BACK_Z) / 2], [LANE_HALF_WIDTH * 2, 4.0, PIT_EDGE_Z - APPROACH_BACK_Z],
                friction=lane_friction, restitution=PHYSICS["lane_restitution"]),
        ]),
        obj("approach", position=[0, 0, 0], layer=LAYER_GROUND, components=[
            mesh("Meshes/approach", "approachMaterial", texture="Textures/approachWood"),
            # The approach's sides beyond the lane's width; its middle is the lane's box.
            *[box([sx * (LANE_HALF_WIDTH + 7.0) / 2, -0.5, (FOUL_LINE_Z + APPROACH_BACK_Z) / 2],
                  [7.0 - LANE_HALF_WIDTH, 1.0, FOUL_LINE_Z - APPROACH_BACK_Z], friction=0.3) for sx in (-1, 1)],
        ]),
        obj("pinDeck", position=[0, 0, 0], layer=LAYER_GROUND, components=[
            mesh("Meshes/pinDeck", "groundMaterial", texture="Textures/floor0", shader="mirrorFloor"),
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
            box([sx * 6.35, 1.75, 93.0], [0.5, 10.5, 26.0], friction=PHYSICS["kickback_friction"],
                restitution=PHYSICS["kickback_restitution"]),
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
        obj("maskMesh", position=[0, 0, 0], components=[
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
    lane["components"].append({"type": "DiffuseReflection", "m_TextureSize": 256})
    # Where nothing is reflected the floor mixes in this: the dim, warm hall above the lane.
    objects.append(obj("cameraReflection", position=[0, -9, -48], components=[
        {"type": "Camera", "clearColor": [0.62, 0.47, 0.31, 1]}]))
    return objects



# ---------------------------------------------------------------------------------------------
# The bowling centre around the lane: four more lanes with their own racks, the capping between
# them, the masking unit over the pin decks, walls, a ceiling with rows of lights, the ball
# returns, the settees and the score monitors. All of it is scenery: no colliders, and the
# meshes and materials are the lane's own, drawn again.
LANE_PITCH = 14.0
NEIGHBOURS = [-2, -1, 1, 2]
HALL_HALF_WIDTH = 36.0
HALL_BACK_Z = -112.0
CEILING_Y = 24.0
MASK_FRONT_Z = 83.0
MASK_BOTTOM_Y = 7.0
PIN_SETTER_Z = 91.2


def neighbour_lane(k):
    x = k * LANE_PITCH
    name = f"lane{'L' if k < 0 else 'R'}{abs(k)}"
    # The lane mesh runs under the deck too, in the same material: no separate deck here.
    return obj(name, position=[x, 0, 0], children=[
        obj("lane", components=[mesh("Meshes/lane", "groundMaterial", texture="Textures/floor0", shader="mirrorFloor")]),
        obj("approach", components=[mesh("Meshes/approach", "approachMaterial", texture="Textures/approachWood")]),
        obj("gutters", components=[mesh("Meshes/gutters", "gutterMaterial", texture="Textures/gutter")]),
        obj("kickbacks", components=[mesh("Meshes/kickbacks", "kickbackMaterial", texture="Textures/kickback")]),
        obj("pit", components=[mesh("Meshes/pit", "pitMaterial", texture="Textures/pitDark")]),
        obj("maskMesh", components=[mesh("Meshes/backdrop", "maskMaterial", texture="Textures/mask0", shader="unlit")]),
        obj("pins", components=[mesh("Meshes/pinRack", "pinMaterial", texture="Textures/pin",
                                     lodMesh="Meshes/pinRackLow", lodPixels=RACK_LOD_PIXELS)]),
    ])


# The hall's shell (floor carpet, walls, ceiling, the fascia over the decks) is behind whatever
# else is in view: drawn after the other opaque things, its hidden parts fail the depth test
# instead of being shaded and then covered (a lamp, a monitor, an approach).
HALL_SHELL_QUEUE = 2450


def bowling_centre():
    lanes = [neighbour_lane(k) for k in NEIGHBOURS]
    room = [
        # The capping between neighbouring gutters, and the carpet behind the approaches.
        obj("capping", components=[mesh("Meshes/capping", "cappingMaterial", texture="Textures/capping", shader="unlit")]),
        obj("concourse", components=[mesh("Meshes/concourse", "carpetMaterial", texture="Textures/carpet", shader="unlit",
                                          renderQueue=HALL_SHELL_QUEUE)]),
        obj("maskingUnit", components=[mesh("Meshes/maskingUnit", "maskingMaterial", texture="Textures/masking", shader="unlit",
                                            renderQueue=HALL_SHELL_QUEUE)]),
        obj("maskingLights", components=[mesh("Meshes/maskingLights", "lightMaterial", color=[1.0, 0.97, 0.9, 1],
                                              shader="unlit")]),
        obj("walls", components=[mesh("Meshes/hallWalls", "wallMaterial", texture="Textures/hallWall", shader="unlit",
                                      renderQueue=HALL_SHELL_QUEUE)]),
        obj("ceiling", components=[mesh("Meshes/ceiling", "ceilingMaterial", texture="Textures/ceiling", shader="unlit",
                                        renderQueue=HALL_SHELL_QUEUE)]),
        obj("ceilingLights", components=[mesh("Meshes/ceilingLights", "lightMaterial", color=[1.0, 0.97, 0.9, 1],
                                              shader="unlit")]),
        obj("ballReturns", components=[mesh("Meshes/ballReturns", "ballReturnMaterial", texture="Textures/ballReturn")]),
        obj("settees", components=[mesh("Meshes/settees", "setteeMaterial", texture="Textures/settee")]),
        obj("scoreMonitors", components=[mesh("Meshes/scoreMonitors", "monitorFrameMaterial", color=[0.08, 0.08, 0.1, 1])]),
        obj("scoreMonitorScreens", components=[mesh("Meshes/scoreMonitorScreens", "monitorMaterial",
                                                    texture="Textures/scoreMonitor", shader="unlit")]),
        obj("ballRack", components=[mesh("Meshes/ballRack", "ballReturnMaterial", texture="Textures/ballReturn")]),
    ]
    # A few house balls waiting on the returns.
    waiting = []
    for n, (x, z, picture) in enumerate([(6.3, -70.5, 3), (7.7, -70.5, 12), (7.0, -72.2, 5), (-21.0, -71.3, 9),
                                         (-20.3, -72.9, 14), (34.3, -70.0, 1)]):
        waiting.append(obj(f"houseBall{n}", position=[x, 2.55, z], rotation=[20 * n, 37 * n, 0], components=[
            mesh("Meshes/ball", f"houseBallMaterial{n}", texture=f"Textures/{picture}")]))
    # Only the masking unit and the lights show in the lane's mirror: the rest of the hall is
    # left out of the reflection (it would cost a second drawing of the whole room).
    scenery = lanes + [o for o in room if o["name"] not in ("maskingUnit", "maskingLights", "ceilingLights")] + [
        obj("houseBalls", children=waiting)]
    for o in scenery:
        never_reflected(o)
    return obj("centre", children=lanes + room + [obj("houseBalls", children=waiting)])


def never_reflected(o):
    """Puts an object and everything under it on the layer the lane's mirror never draws."""
    o["layer"] = LAYER_NEVER_REFLECTED
    for child in o.get("children", []):
        never_reflected(child)


def ball_carousel():
    """The ball rack along the back wall, sixteen balls in two sets of eight. The row runs along
    the parent's local -z (world -x): ball 8s + j of the set on show rests at local z = -2j."""
    balls = []
    for k in range(16):
        balls.append(obj(str(k), position=[0, BALL_RADIUS, -2 * (k % 8)], tag="ballSelectTag", active=k < 8,
                         components=[{"type": "SphereCollider", "radius": BALL_RADIUS}, {"type": "ballSelectScaleAnim"}],
                         children=[obj("parent", children=[obj("mesh", components=[
                             mesh("Meshes/ball", "carouselBallMaterial", texture=f"Textures/{k}")])])]))
    marker = obj("arrowBallSelection", position=[0, 1.5, 0], children=[
        obj("mesh", rotation=[0, 0, 270], scale=[0.55, 0.45, 0.35], components=[
            mesh("Meshes/arrow3d", "markerMaterial", color=[1.0, 0.78, 0.2, 1])])])
    group_arrow = obj("groupSelectArrow", position=[-2.6, -1.7, -7], components=[
        {"type": "BoxCollider", "center": [0, 0, 0], "size": [0.8, 1.9, 3.2]}], children=[
        obj("mesh", rotation=[0, 90, 0], scale=[1.5, 1.2, 0.6], components=[
            mesh("Meshes/arrow3d", "setArrowMaterial", color=[0.2, 0.55, 0.95, 1])])])
    return obj("ballSelectionParent", position=[7, 2.6, -105.5], rotation=[0, 90, 0], children=balls + [
        marker, group_arrow,
        obj("arrowHideParent", position=[0, -4.0, -7]),
        obj("ballsLocked", active=False)])


def alley_arrows():
    def arrow(name, position, point_right, size):
        return obj(name, position=position, components=[
            {"type": "BoxCollider", "center": [0, 0, 0], "size": [2.2 * size, 1.8 * size, 0.8]}], children=[
            obj("mesh", rotation=[0, 0 if point_right else 180, 0], scale=[size, size, 1],
                components=[mesh("Meshes/arrow3d", "alleyArrowMaterial", color=[1.0, 0.78, 0.2, 1])])])
    return obj("changeAlleyParent", active=False, children=[
        # Over the lane, clear of the screen's toggle and OK button below.
        arrow("groundLeftArrow", [-3.1, 3.4, 76.0], False, 0.8),
        arrow("groundRightArrow", [3.1, 3.4, 76.0], True, 0.8),
        arrow("maskLeftArrow", [-5.2, 11.25, MASK_FRONT_Z - 1.0], False, 1.0),
        arrow("maskRightArrow", [5.2, 11.25, MASK_FRONT_Z - 1.0], True, 1.0),
    ])


def mask_particles():
    """One particle effect per backdrop, in front of the backdrop's picture."""
    looks = [  # sparks over the neon city, stars in deep space, glitter on the sign, fireflies on the beach
        dict(emissionRate=18, lifetime=1.6, startSpeed=2.5, startSize=0.35, gravity=3.0, coneAngle=40,
             startColor=[1.0, 0.6, 1.0, 1], endColor=[0.4, 0.5, 1.0, 0]),
        dict(emissionRate=10, lifetime=3.0, startSpeed=0.2, startSize=0.3, gravity=0.0, coneAngle=180,
             startColor=[0.9, 0.95, 1.0, 1], endColor=[0.6, 0.7, 1.0, 0]),
        dict(emissionRate=16, lifetime=2.0, startSpeed=0.6, startSize=0.28, gravity=0.8, coneAngle=180,
             startColor=[1.0, 0.85, 0.4, 1], endColor=[1.0, 0.5, 0.2, 0]),
        dict(emissionRate=8, lifetime=3.5, startSpeed=0.5, startSize=0.3, gravity=-0.2, coneAngle=180,
             startColor=[0.8, 1.0, 0.4, 1], endColor=[1.0, 0.8, 0.3, 0]),
    ]
    systems = []
    for i, look in enumerate(looks):
        ps = {"type": "ParticleSystem", "texture": f"Textures/maskParticle{i}", "shapeRadius": 4.5, "maxParticles": 120}
        ps.update(look)
        systems.append(obj(str(i), position=[0, 11.3, MASK_FRONT_Z - 0.6], rotation=[-90, 0, 0], active=i == 0,
                           layer=LAYER_IGNORE_RAYCAST, components=[ps]))
    return obj("MaskParticles", children=systems)


def world():
    return mirror_objects([
        obj("camera", position=[0, 9, -48], rotation=[9.5, 0, 0], tag="MainCamera",
            components=[{"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 400,
                         "clearColor": [0.05, 0.05, 0.09, 1]}]),
        obj("cameraMainMenuParent", position=[0, 9, -48], rotation=[9.5, 0, 0]),
        obj("cameraInGameParent", position=[0, 6.0, -68.5], rotation=[9, 0, 0]),
        obj("cameraBallSelectParent", position=[0, 10.5, -81.0], rotation=[16, 180, 0]),
        obj("cameraAlleySelectParent", position=[0, 7.5, 62], rotation=[3, 0, 0]),
        level(),
        obj("pins", children=pins()),
        pin_shadows(),
        obj("fallTriggers", children=fall_triggers()),
        obj("ball", position=BALL_START, tag="Player", components=[
            {"type": "Rigidbody", "mass": PHYSICS["ball_mass"], "freezeRotation": True, "ccd": True,
             "drag": PHYSICS["ball_drag"], "angularDrag": 0.05},
            {"type": "SphereCollider", "radius": BALL_RADIUS, "friction": PHYSICS["ball_friction"],
             "restitution": PHYSICS["ball_restitution"], "frictionCombine": PHYSICS["ball_friction_combine"],
             "restitutionCombine": PHYSICS["ball_restitution_combine"]},
            {"type": "AudioSource"},
            {"type": "mainScript", "layerMaskGround": 1 << LAYER_GROUND,
             "groundTextureArray": ["Textures/floor0", "Textures/floor1", "Textures/floor2", "Textures/floor3"],
             "maskTextureArray": ["Textures/mask0", "Textures/mask1", "Textures/mask2", "Textures/mask3"]},
        ], children=[
            obj("ballMesh", components=[mesh("Meshes/ball", "ballMaterial", texture="Textures/0", lodMesh="Meshes/ballLow",
                                             lodPixels=BALL_LOD_PIXELS)]),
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
        ball_carousel(),
        alley_arrows(),
        mask_particles(),
        bowling_centre(),
        obj("music", components=[{"type": "AudioSource", "loop": False}, {"type": "musicPlayer"}]),
        obj("ballRollingSoundObj", components=[{"type": "AudioSource", "clip": "Sounds/ballRolling", "loop": True}]),
        obj("uiSounds", components=[{"type": "AudioSource"}]),
        obj("AdMob", components=[{"type": "adMobScript"}]),
        obj("replay", components=[{"type": "instantReplay"}]),
        obj("aimGuide", components=[{"type": "aimGuide"}]),
        obj("accessibility", components=[{"type": "accessibilityOptions"}]),
        obj("history", components=[{"type": "historyRecorder"}]),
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


# Sprites drawn nine-sliced (corners kept at any size): their borders in sprite pixels, and the
# canvas units one sprite pixel takes.
SLICED = {"Textures/UI/button": ([40, 40, 40, 40], 0.75), "Textures/UI/panel": ([40, 40, 40, 40], 0.75),
          "Textures/UI/sliderBar": ([15, 15, 15, 15], 1.0)}


def image(sprite="Textures/UI/panel", color=WHITE, **extra):
    c = {"type": "Image", "sprite": sprite, "color": color}
    if sprite in SLICED:
        c.update({"imageType": "sliced", "border": SLICED[sprite][0], "borderScale": SLICED[sprite][1]})
    c.update(extra)
    return c


def anim(scale=True, x=False, y=False, alpha=False, title=False, banner=False):
    """The transition widget: the element shrinks, slides to its anchor point or fades with the
    screen change; the title follows the title position."""
    c = {"type": "uiAnimator"}
    if title:
        c["isGameName"] = True
    if scale:
        c.update({"animScaleX": True, "animScaleY": True})
    if x:
        c["animX"] = True
    if y:
        c["animY"] = True
    if alpha:
        c["animAlpha"] = True
    if banner:
        c["affectedByBannerAd"] = True
    return c


def shared_value(variable):
    """A text that shows a shared value of the controller each time it is shown."""
    return {"type": "setTextFromVariable", "targetGameObject": "ball", "targetScript": "mainScript",
            "targetVariable": variable}


def label(name, value, r, size=48, color=WHITE, align="center"):
    return ui(name, r, components=[text(value, size, color, align)])


def name_label(name, r, size=48, color=WHITE, align="center"):
    """A text that shows a player's name: one line, cut at its edges however long the name."""
    return ui(name, r, components=[dict(text("", size, color, align), wrap=False, clip=True)])


def button(name, caption, r, *actions, color=BUTTON, size=54, click_sound=True, widgets=(), text_color=WHITE):
    clicks = list(actions)
    if click_sound:
        clicks.append(call("playButtonClickSound"))
    return ui(name, r, components=[image("Textures/UI/button", color), {"type": "Button", "onClick": clicks}] +
              list(widgets),
              children=[label("Text", caption, rect((0, 0), (1, 1), pos=(0, 3), size=(-24, 0)), size=size,
                              color=text_color)])


# Secondary buttons (BACK, MAIN MENU, CANCEL): a light face with dark text, readable on the dark
# backdrops of the menus.
BUTTON_LIGHT = [0.93, 0.94, 0.97, 1]


def back_button(name="BackBtn", caption="BACK", y=150, *actions):
    """A secondary button at the bottom centre that slides down out of the screen."""
    return button(name, caption, rect((0.5, 0), pivot=(0.5, 1), pos=(0, y + 120), size=(420, 120)),
                  *(actions or (call("backButtonFunctions"),)), color=BUTTON_LIGHT, size=46, text_color=INK,
                  widgets=[anim(scale=False, y=True)])


def title(value, top=300, size=80, color=GOLD, w=960, h=130):
    """A screen title near the top that slides up out of the screen."""
    return ui("Title", rect((0.5, 1), pivot=(0.5, 0), pos=(0, -top - h), size=(w, h)),
              components=[text(value, size, color), anim(scale=False, y=True)])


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
    # Each pin's place, marked by a ring with the colour-blind palette (a fallen pin leaves it
    # showing; a standing one covers it with its disc). Behind the pins, hidden otherwise.
    for n, (col, row) in enumerate(PIN_SPOTS):
        pins.append(ui(f"Spot{n}", rect((0.5, 0.5), pos=(col * 44, 70 - row * 40), size=(32, 32)), active=False,
                       components=[image("Textures/UI/ring", [0.902, 0.624, 0.0, 1], raycastTarget=False)]))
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
    """The widget that fills a statistics figure from the controller's field `variable` each
    time the screen comes in."""
    return [shared_value(variable)]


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


def with_menu_widgets(screen_obj):
    """The match-end and record screens move like the other menus: the title slides up, BACK
    slides down and is the light secondary button, the other buttons shrink with the transition."""
    def walk(children):
        for k, child in enumerate(children):
            comps = child.get("components", [])
            if child["name"] == "BackBtn":
                children[k] = back_button()
                continue
            if child["name"] == "Title":
                comps.append(anim(scale=False, y=True))
            elif any(c.get("type") == "Button" for c in comps):
                comps.append(anim())
            if child["name"] == "GameCenterBtn" and not child.get("children"):
                child["children"] = [label("Text", "GAME CENTER", rect((0, 0), (1, 1), pos=(0, 3), size=(-24, 0)),
                                           size=40)]
            walk(child.get("children", []))
    walk(screen_obj["children"])
    return screen_obj


def with_history(stats_screen):
    """The statistics screen's MORE button and the history panel it opens: the figures of every
    recorded game, the pins most often left standing, the trend of the last scores, the export."""
    def panel_op(operation):
        return call(operation, target="Canvas/Stats/History", component="historyPanel")

    for child in stats_screen["children"]:
        if child["name"] == "ResetBtn":
            child["rect"] = centre(-560, 420, 120)
            child["rect"]["anchoredPosition"] = [-220, -560]
    more = button("HistoryBtn", "MORE", centre(-560, 400, 120), panel_op("openPanel"), color=BUTTON_ALT, size=44)
    more["rect"]["anchoredPosition"] = [220, -560]

    figures = []
    captions = ["FIRST BALL AVERAGE", "STRIKES", "SPARES MADE", "SINGLE PINS MADE", "SPLITS MADE",
                "OPEN FRAMES A GAME"]
    for n, caption in enumerate(captions):
        figures.append(ui(f"Row{n}", centre(590 - n * 70, 940, 64), components=[
            image("", [1, 1, 1, 0.06 if n % 2 else 0.12], raycastTarget=False)], children=[
            label("Label", caption, rect((0, 0), (0.55, 1), pivot=(0, 0.5), pos=(30, 0), size=(-30, 0)), size=34,
                  align="left"),
            label("Value", "", rect((0.55, 0), (1, 1), pivot=(1, 0.5), pos=(-30, 0), size=(-30, 0)), size=38,
                  color=GOLD, align="right")]))
    pins = []
    rows = [(1,), (2, 3), (4, 5, 6), (7, 8, 9, 10)]
    for r, row in enumerate(rows):
        for k, n in enumerate(row):
            x = (k - (len(row) - 1) / 2) * 112
            pins.append(ui(f"Pin{n}", rect((0.5, 0.5), pos=(x, -110 + r * 70), size=(92, 60)), components=[
                image("Textures/UI/panel", [0.18, 0.32, 0.42, 1], raycastTarget=False)], children=[
                label("Share", "", full(), size=30)]))
    panel = ui("Panel", full(), active=False, components=[image("", [0.03, 0.04, 0.1, 1])], children=[
        label("Title", "YOUR GAME", centre(770, 900, 110), size=70, color=GOLD),
        label("Games", "", centre(675, 900, 60), size=32),
        ui("Figures", full(), children=figures),
        label("RackTitle", "PINS LEFT STANDING", centre(170, 900, 60), size=34),
        ui("Rack", full(), children=pins),
        ui("Plot", centre(-390, 980, 400), components=[image("", [1, 1, 1, 0.05], raycastTarget=False),
                                                       {"type": "scorePlot"}]),
        button("ExportBtn", "EXPORT CSV", rect((0.5, 0.5), pos=(-220, -700), size=(400, 110)), panel_op("exportHistory"),
               color=BUTTON_ALT, size=40),
        button("CloseBtn", "CLOSE", rect((0.5, 0.5), pos=(220, -700), size=(400, 110)), panel_op("closePanel"),
               color=BUTTON_LIGHT, text_color=INK, size=40),
        label("ExportText", "", centre(-800, 1000, 80), size=26),
    ])
    stats_screen["children"] += [more, ui("History", full(), components=[{"type": "historyPanel"}], children=[panel])]
    return stats_screen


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



def simple(name, title, lines, backdrop=(0, 0, 0, 0.55)):
    return screen(name, [
        label("Title", title, centre(620, 900, 130), size=80, color=GOLD),
        label("Texts", lines, centre(40, 900, 900), size=44),
        button("BackBtn", "BACK", centre(-600, 400, 120), call("backButtonFunctions"), color=PANEL, size=44),
    ], backdrop=list(backdrop))


def main_menu():
    def small(name, caption, x, y, operation, *args):
        return button(name, caption, rect((0.5, 0.5), pos=(x, y), size=(330, 130)), call(operation, *args),
                      color=BUTTON_ALT, size=44, widgets=[anim()])
    return screen("MainMenu", [
        # The title slides up out of the screen when a menu below it opens.
        ui("GameName", rect((0.5, 1), pivot=(0.5, 0), pos=(0, -530), size=(900, 340)),
           components=[image("Textures/UI/logo", preserveAspect=True), anim(scale=False, title=True)]),
        button("PlayBtn", "PLAY", centre(130, 660, 160), call("switchScreen", "ModeSelect"), call("gameNameOut"),
               size=64, widgets=[anim()]),
        button("ChangeAlleyBtn", "ALLEY", centre(-45, 660, 130), call("onClickChangeAlley"),
               color=BUTTON_ALT, size=50, widgets=[anim()]),
        small("StatsBtn", "STATS", -170, -205, "switchScreen", "Stats"),
        small("HighScoresBtn", "BEST", 170, -205, "switchScreen", "HighScores"),
        small("SettingsBtn", "SETTINGS", -170, -365, "switchScreen", "Settings"),
        small("AboutBtn", "ABOUT", 170, -365, "switchScreen", "About"),
        ui("CheatBtn", rect((1, 1), pivot=(1, 1), pos=(0, 0), size=(140, 140)),
           components=[image("Textures/UI/panel", [1, 1, 1, 0]), {"type": "Button", "onClick": [call("onClickCheatBtn")]}]),
    ])


def mode_select():
    def count(n, x):
        return button(f"Players{n}Btn", str(n), rect((0.5, 0.5), pos=(x, -225), size=(190, 160)), call("setGameMode", 0),
                      call("setPlayerCount", n), call("switchScreen", "EnterName"), color=BUTTON_ALT, size=72,
                      widgets=[anim()])
    return screen("ModeSelect", [
        title("CHOOSE A GAME"),
        button("SingleBtn", "1 PLAYER", centre(250, 660, 140), call("setGameMode", 0), call("setPlayerCount", 1),
               call("switchScreen", "EnterName"), widgets=[anim()]),
        button("VsCpuBtn", "VS CPU", centre(80, 660, 140), call("setGameMode", 1), call("setPlayerCount", 2),
               call("switchScreen", "EnterName"), widgets=[anim()]),
        ui("PassLabel", centre(-85, 900, 80), components=[text("PASS AND PLAY", 46), anim()]),
        count(2, -230), count(3, 0), count(4, 230),
        back_button(),
    ], backdrop=[0, 0, 0, 0.45])


def enter_name():
    fields = []
    for n in range(4):
        fields.append(ui(f"NamePlayer{n + 1}", centre(300 - n * 145, 760, 120), components=[
            image("Textures/UI/panel", PAPER),
            {"type": "InputField", "text": f"Player {n + 1}", "defaultText": f"Player {n + 1}", "characterLimit": 12,
             "placeholder": f"PLAYER {n + 1}", "textComponent": "Text"}, anim(),
        ], children=[label("Text", f"Player {n + 1}", rect((0, 0), (1, 1), size=(-40, 0)), size=52, color=INK)]))
    return screen("EnterName", [title("ENTER NAMES")] + fields + [
        button("StartBtn", "START", centre(-300, 660, 150), call("onClickStartGameBtn"), size=60, widgets=[anim()]),
        back_button(),
    ], backdrop=[0, 0, 0, 0.45])


def about():
    links = [("FacebookBtn", "FACEBOOK", "goToFacebook"), ("TwitterBtn", "TWITTER", "goToTwitter"),
             ("YouTubeBtn", "YOUTUBE", "goToYouTube"), ("GameCenterBtn", "GAME CENTER", "goToGameCenter"),
             ("NoAdsBtn", "NO ADS", "onClickBuyAdFreeGame"), ("WebsiteBtn", "WEBSITE", "goToWebsite")]
    buttons = [button(name, caption, rect((0.5, 0.5), pos=(-175 + 350 * (k % 2), -40 - 140 * (k // 2)), size=(330, 115)),
                      call(op), color=BUTTON_ALT, size=34, widgets=[anim()])
               for k, (name, caption, op) in enumerate(links)]
    return screen("About", [
        title("KEGLARO", size=96),
        ui("Version", centre(330, 900, 60), components=[text("", 40, [0.8, 0.84, 0.95, 1]), shared_value("version"),
                                                        anim()]),
        ui("Texts", centre(175, 900, 200), components=[
            text("TEN-PIN BOWLING\nFOR ONE TO FOUR PLAYERS.\nSLIDE THE BALL, SWIPE UP TO THROW.", 40), anim()]),
    ] + buttons + [back_button()], backdrop=[0, 0, 0, 0.55])


def in_game_widgets(screen_obj):
    """The in-game screen's widgets: the pause button shrinks with the transition and the
    bottom text blinks."""
    for child in screen_obj["children"]:
        if child["name"] == "PauseBtn":
            child["components"].append(anim())
        if child["name"] == "BottomBlinkingText":
            child["components"] += [{"type": "CanvasGroup"}, {"type": "blinkingText"}]
    return screen_obj


def pause():
    def item(name, caption, y, operation, *args, color=BUTTON_ALT, size=52, text_color=WHITE):
        return button(name, caption, centre(y, 660, 130), call(operation, *args), color=color, size=size,
                      text_color=text_color, widgets=[anim()])
    return screen("Pause", [
        title("PAUSED", size=96),
        item("ResumeBtn", "RESUME", 260, "backButtonFunctions", color=BUTTON, size=58),
        item("HelpBtn", "HOW TO PLAY", 105, "onClickHelp", size=48),
        item("SettingsBtn", "SETTINGS", -50, "switchScreen", "Settings"),
        item("RestartBtn", "RESTART", -205, "askRestartGame"),
        item("QuitBtn", "MAIN MENU", -360, "askQuitGame", color=BUTTON_LIGHT, text_color=INK),
    ], backdrop=[0, 0, 0, 0.6])


def message_box():
    box = ui("BG", centre(0, 900, 480), components=[image("Textures/UI/panel", [0.09, 0.11, 0.27, 0.98]), anim()],
             children=[
        ui("Message", rect((0, 1), (1, 1), pivot=(0.5, 1), pos=(0, -70), size=(-110, 120)), components=[
            dict(text("", 50), charWidthEm=0.72), {"type": "LayoutElement"},
            {"type": "messageBoxScript", "paddingTop": 70, "paddingBottom": 60, "buttonsHeight": 170}]),
        ui("Buttons", rect((0, 0), (1, 0), pivot=(0.5, 0), pos=(0, 40), size=(-80, 130)), children=[
            button("Btn1", "CANCEL", rect((0, 0), (0.5, 1), pos=(-12, 0), size=(-24, 0)), call("backButtonFunctions"),
                   color=BUTTON_LIGHT, text_color=INK, size=48),
            button("Btn2", "YES", rect((0.5, 0), (1, 1), pos=(12, 0), size=(-24, 0)), call("messageBoxOnYes"), size=48),
            button("OkBtn", "OK", rect((0.5, 0.5), size=(420, 130)), call("backButtonFunctions"), size=52),
        ]),
    ])
    return ui("MessageBox", full(), children=[
        ui("Backdrop", full(), components=[image("", [0, 0, 0, 0.6]), {"type": "CanvasGroup"},
                                           anim(scale=False, alpha=True)]),
        box])


def help_screen():
    lane = [0.86, 0.66, 0.42, 1]
    ball = [0.2, 0.35, 0.95, 1]

    def dots(points):
        return [ui(f"Dot{k}", rect((0.5, 0), pos=(x, y), size=(16, 16)),
                   components=[image("Textures/UI/buttonRound", [1, 1, 1, 0.35 + 0.5 * k / max(1, len(points) - 1)],
                                     raycastTarget=False)]) for k, (x, y) in enumerate(points)]

    def picture(kids):
        return ui("Picture", rect((0, 0.5), pivot=(0, 0.5), pos=(20, 0), size=(250, 250)), children=[
            ui("Lane", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 5), size=(110, 240)),
               components=[image("Textures/UI/panel", lane, raycastTarget=False)]),
            ui("Pins", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -14), size=(70, 40)), children=[
                ui(f"Pin{k}", rect((0.5, 0.5), pos=(-24 + 24 * k, 0), size=(20, 40)),
                   components=[image("Textures/UI/pinIconUp", raycastTarget=False)]) for k in range(3)]),
        ] + kids)

    def ball_at(x, y):
        return ui("Ball", rect((0.5, 0), pos=(x, y), size=(56, 56)),
                  components=[image("Textures/UI/buttonRound", ball, raycastTarget=False)])

    def finger(x, y, widgets=()):
        return ui("Finger", rect((0.5, 0), pos=(x, y), size=(76, 76)),
                  components=[image("Textures/UI/ring", GOLD, raycastTarget=False)] + list(widgets))

    swipe = picture(dots([(0, 70 + 18 * k) for k in range(6)]) + [
        ball_at(0, 38),
        ui("Arrow", rect((0.5, 0), pos=(0, 196), size=(60, 60)), rotation=[0, 0, 90],
           components=[image("Textures/UI/arrow", GOLD, raycastTarget=False)]),
        finger(0, 38, [{"type": "uiPingPongAnim", "speedVal": 20, "distanceVal": 40}]),
    ])
    hook = picture(dots([(34 - 6 * k * k / 2.5, 66 + 28 * k) for k in range(6)]) + [
        ball_at(34, 38),
        finger(34, 38, [{"type": "uiPingPongAnim", "speedVal": 30, "distanceVal": 30, "isFlipped": True}]),
    ])
    card_cells = [ui(f"Cell{k}", rect((0, 0.5), pivot=(0, 0.5), pos=(6 + 42 * k, 0), size=(40, 56)),
                     components=[image("", PAPER, raycastTarget=False)]) for k in range(5)]
    scorecard = ui("Picture", rect((0, 0.5), pivot=(0, 0.5), pos=(20, 0), size=(250, 250)), children=[
        ui("Card", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -20), size=(222, 70)),
           components=[image("", INK, raycastTarget=False)], children=card_cells),
        ui("ArrowBack", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -110), size=(100, 80)),
           components=[image("Textures/UI/panel", [0, 0, 0, 0.35], raycastTarget=False)], children=[
            ui("Arrow", rect((0.5, 0.5), size=(62, 46)), rotation=[0, 0, -90],
               components=[image("Textures/UI/arrow", raycastTarget=False)])]),
        ui("Finger", rect((0.5, 1), pivot=(0.5, 0.5), pos=(0, -150), size=(100, 100)),
           components=[image("Textures/UI/ring", GOLD, raycastTarget=False),
                       {"type": "rotateObject", "rotationDir": [0, 0, 30]}]),
    ])

    def panel(name, y, pic, caption):
        return ui(name, centre(y, 920, 280), components=[image("Textures/UI/panel", [0.09, 0.11, 0.27, 0.9]), anim()],
                  children=[pic, ui("Caption", rect((0, 0), (1, 1), pivot=(0, 0.5), pos=(285, 0), size=(-310, -30)),
                                    components=[text(caption, 38, align="left")])])
    return screen("Help", [
        title("HOW TO PLAY", top=250, size=84, h=120),
        panel("Swipe", 305, swipe, "SLIDE THE BALL LEFT OR RIGHT, THEN SWIPE UP TO THROW."),
        panel("Hook", 0, hook, "TO CURVE IT, SLIDE YOUR FINGER WHILE THE BALL ROLLS, OR HOOK AT THE END OF THE SWIPE "
                               "(SEE SETTINGS)."),
        panel("Scorecard", -305, scorecard, "TAP THE ARROW AT THE TOP FOR THE SCORECARD. TAP THE BALL TWICE TO "
                                            "CHANGE IT."),
        ui("TapToStart", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 150), size=(900, 90)),
           components=[text("TAP ANYWHERE TO START", 54, GOLD), {"type": "CanvasGroup"}, {"type": "blinkingText"}]),
    ], backdrop=[0, 0, 0, 0.62])


# The Settings screen's rows, top to bottom (centre y in canvas units from the screen's middle):
# eleven rows between the title and BACK, so they stand close together.
SETTINGS_ROW_H = 104
SETTINGS_Y = {"title_top": 170, "sound": 590, "music_label": 500, "music": 430, "spin_label": 345, "spin1": 260,
              "spin2": 146, "aim": 32, "replay": -82, "access_label": -167, "palette": -252, "motion": -366,
              "text": -480, "tooltip": -25}


def settings():
    row_back = [1, 1, 1, 0.08]
    Y = SETTINGS_Y

    def row(name, caption, y, on_change, knob_off, knob_on, size, extra_components=(), children=(), knob_on_size=None):
        # The caption runs up to the switch (or to the "?" button of a spin option).
        label_room = -290 if children else -240
        return ui(name, centre(y, 920, SETTINGS_ROW_H), components=[
            image("Textures/UI/panel", row_back),
            {"type": "Toggle", "isOn": True, "graphic": "Checkmark", "onValueChanged": on_change}] +
            list(extra_components) + [anim()],
            children=[
                label("Label", caption, rect((0, 0), (1, 1), pivot=(0, 0.5), pos=(40, 0), size=(label_room, 0)),
                      size=40, align="left"),
                ui("Background", rect((1, 0.5), pivot=(1, 0.5), pos=(-30, 0), size=size),
                   components=[image(knob_off, raycastTarget=False)]),
                ui("Checkmark", rect((1, 0.5), pivot=(0.5, 0.5), pos=(-30 - size[0] / 2, 0), size=knob_on_size or size),
                   components=[image(knob_on, raycastTarget=False)]),
            ] + list(children))

    def info(tip, other):
        # Opens this option's tooltip and closes the other's.
        return ui("InfoBtn", rect((1, 0.5), pivot=(1, 0.5), pos=(-140, 0), size=(76, 76)), components=[
            image("Textures/UI/buttonRound", [1, 1, 1, 0.22]),
            {"type": "Button", "onClick": [
                call("toggleTooltip", target=f"Canvas/Settings/{tip}", component="tooltipScript"),
                call("hideTooltip", target=f"Canvas/Settings/{other}", component="tooltipScript"),
                call("playButtonClickSound")]}],
            children=[label("Text", "?", full(), size=46)])

    def tooltip(name, caption):
        return ui(name, centre(Y["tooltip"], 900, 140), components=[
            image("Textures/UI/panel", [0.98, 0.9, 0.55, 1], raycastTarget=False), {"type": "CanvasGroup"},
            {"type": "tooltipScript", "animAlpha": True}],
            children=[label("Text", caption, rect((0, 0), (1, 1), size=(-50, -20)), size=36, color=INK)])

    sound = row("SoundToggle", "SOUND EFFECTS", Y["sound"], [call("onSoundEnabledToggle")], "Textures/UI/toggleOff",
                "Textures/UI/toggleOn", (150, 75),
                [{"type": "toggleOnEnabled", "targetGameObject": "ball", "targetScript": "mainScript",
                  "targetVariable": "soundEnabled"}])
    return screen("Settings", [
        title("SETTINGS", top=Y["title_top"]),
        sound,
        ui("MusicLabel", centre(Y["music_label"], 920, 60), components=[text("MUSIC", 44, align="left"), anim()]),
        ui("MusicSlider", centre(Y["music"], 860, 56), components=[
            {"type": "Slider", "value": 0.55, "minValue": 0, "maxValue": 1, "handleRect": "Handle", "fillRect": "Fill",
             "onValueChanged": [call("onMusicSliderValueChange")]}, anim()],
           children=[
               ui("Track", rect((0, 0.5), (1, 0.5), size=(0, 30)),
                  components=[image("Textures/UI/sliderBar", [1, 1, 1, 0.28])]),
               ui("Fill", rect((0, 0.5), (0.55, 0.5), size=(0, 30)),
                  components=[image("Textures/UI/sliderBar", [0.2, 0.78, 0.35, 1], raycastTarget=False)]),
               ui("Handle", rect((0, 0.5), size=(90, 90)), components=[image("Textures/UI/sliderKnob")])]),
        ui("SpinLabel", centre(Y["spin_label"], 920, 60), components=[text("SPIN", 44, align="left"), anim()]),
        row("SpinToggle1", "STEER AFTER THE THROW", Y["spin1"], [call("setSpinToggleOption", True)], "Textures/UI/ring",
            "Textures/UI/buttonRound", (70, 70), children=[info("SpinTooltip1", "SpinTooltip2")], knob_on_size=(38, 38)),
        row("SpinToggle2", "HOOK IN THE SWIPE", Y["spin2"], [call("setSpinToggleOption", False)], "Textures/UI/ring",
            "Textures/UI/buttonRound", (70, 70), children=[info("SpinTooltip2", "SpinTooltip1")], knob_on_size=(38, 38)),
        aim_guide_row(row),
        strike_replay_row(row),
    ] + accessibility_rows(row) + [
        # Over the rows below the spin options while open.
        tooltip("SpinTooltip1", "SLIDE YOUR FINGER LEFT OR RIGHT WHILE THE BALL ROLLS TO CURVE IT."),
        tooltip("SpinTooltip2", "SWING OUT AND BACK AT THE END OF THE SWIPE TO HOOK THE BALL."),
        back_button(),
    ], backdrop=[0, 0, 0, 0.6])


def accessibility_rows(row):
    """Three aids, off by default: the colour-blind palette, reduced motion and larger text."""
    def switch(name, caption, y, operation, variable):
        return row(name, caption, y, [call(operation, target="accessibility", component="accessibilityOptions")],
                   "Textures/UI/toggleOff", "Textures/UI/toggleOn", (150, 75),
                   [{"type": "toggleOnEnabled", "targetGameObject": "accessibility",
                     "targetScript": "accessibilityOptions", "targetVariable": variable}])
    Y = SETTINGS_Y
    return [
        ui("AccessLabel", centre(Y["access_label"], 920, 60), components=[text("ACCESSIBILITY", 44, align="left"),
                                                                          anim()]),
        switch("PaletteToggle", "COLOUR-BLIND PALETTE", Y["palette"], "setColourBlindPalette", "colourBlindPalette"),
        switch("MotionToggle", "REDUCED MOTION", Y["motion"], "setReducedMotion", "reducedMotion"),
        switch("LargeTextToggle", "LARGER TEXT", Y["text"], "setLargeText", "largeText"),
    ]


def strike_replay_row(row):
    """Every strike replayed by itself from the low camera by the deck. Off by default."""
    return row("StrikeReplayToggle", "REPLAY EVERY STRIKE", SETTINGS_Y["replay"],
               [call("setStrikeReplays", target="replay", component="instantReplay")],
               "Textures/UI/toggleOff", "Textures/UI/toggleOn", (150, 75),
               [{"type": "toggleOnEnabled", "targetGameObject": "replay", "targetScript": "instantReplay",
                 "targetVariable": "strikeReplays"}])


def with_replay_button(screen_obj):
    """The scorecard's REPLAY button, left of the name buttons; shown once a ball is recorded."""
    for child in screen_obj["children"]:
        if child["name"] == "ScorecardParent":
            child["children"].append(button(
                "ReplayBtn", "REPLAY", rect((0, 1), pivot=(0, 1), pos=(20, -182), size=(210, 84)),
                call("startReplay", target="replay", component="instantReplay"), color=BUTTON, size=34))
    return screen_obj


def aim_guide_row(row):
    """The aim guide's switch: a dotted line of the ball's path while aiming. Off by default."""
    return row("AimGuideToggle", "AIM GUIDE", SETTINGS_Y["aim"],
               [call("setGuideEnabled", target="aimGuide", component="aimGuide")],
               "Textures/UI/toggleOff", "Textures/UI/toggleOn", (150, 75),
               [{"type": "toggleOnEnabled", "targetGameObject": "aimGuide", "targetScript": "aimGuide",
                 "targetVariable": "guideEnabled"}])



def rate_game_msg():
    """The rate prompt, an overlay over the menus outside the screens."""
    def answer(operation):
        return call(operation, target="Canvas/RateGameMsg", component="rateGameMsgScript")
    return ui("RateGameMsg", full(), components=[{"type": "rateGameMsgScript"}], children=[
        ui("BG", full(), components=[image("", [0, 0, 0, 0.6]), {"type": "CanvasGroup"}], children=[
            ui("Box", centre(0, 900, 520), components=[image("Textures/UI/panel", [0.09, 0.11, 0.27, 0.98])], children=[
                ui("Star", rect((0.5, 1), pos=(0, 0), size=(150, 150)),
                   components=[image("Textures/UI/star", GOLD, raycastTarget=False)]),
                ui("Message", rect((0, 1), (1, 1), pivot=(0.5, 1), pos=(0, -100), size=(-100, 190)),
                   components=[dict(text("", 46), charWidthEm=0.72)]),
                button("RateBtn", "RATE NOW", rect((0.5, 0), pivot=(0.5, 0), pos=(175, 50), size=(330, 130)),
                       answer("callbackRateGame"), size=48),
                button("LaterBtn", "LATER", rect((0.5, 0), pivot=(0.5, 0), pos=(-175, 50), size=(330, 130)),
                       answer("hideMessage"), color=BUTTON_LIGHT, text_color=INK, size=48),
            ])])])

def selection_toggle(caption, on_change):
    """A toggle with its state at a glance: the switch picture, and its on picture shown while on."""
    switch = rect((0, 0.5), pivot=(0, 0.5), pos=(0, 0), size=(200, 100))
    return ui("RandomToggle", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 330), size=(700, 110)), components=[
        image("Textures/UI/panel", [0, 0, 0, 0.35]),
        {"type": "Toggle", "isOn": True, "graphic": "Checkmark", "onValueChanged": on_change}], children=[
        ui("Switch", switch, components=[image("Textures/UI/toggleOff", raycastTarget=False)]),
        ui("Checkmark", switch, components=[image("Textures/UI/toggleOn", raycastTarget=False)]),
        label("Label", caption, rect((0, 0), (1, 1), pivot=(0, 0.5), pos=(230, 0), size=(-240, 0)), size=44,
              align="left")])


def ball_select_screen():
    return screen("BallSelect", [
        ui("TitlePanel", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -60), size=(900, 230)),
           components=[image("Textures/UI/panel", PANEL)]),
        label("Title", "SELECT BALL\n[ Player 1 ]", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -75), size=(880, 200)),
              size=60, color=GOLD),
        label("Hint", "TOUCH A BALL TO CHOOSE IT",
              rect((0.5, 0), pivot=(0.5, 0), pos=(0, 460), size=(1000, 70)), size=34),
        selection_toggle("RANDOM BALL", [call("onRandomBallToggle")]),
        button("OkBtn", "OK", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 150), size=(520, 140)),
               call("onClickBallSelectOk")),
    ])


def change_alley_screen():
    return screen("ChangeAlley", [
        ui("TitlePanel", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -60), size=(900, 150)),
           components=[image("Textures/UI/panel", PANEL)]),
        label("Title", "CHOOSE YOUR ALLEY", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -70), size=(880, 130)), size=64,
              color=GOLD),
        label("Hint", "TAP THE ARROWS TO CHANGE THE ALLEY",
              rect((0.5, 0), pivot=(0.5, 0), pos=(0, 460), size=(1000, 70)), size=34),
        selection_toggle("RANDOM ALLEY", [call("onRandomAlleyToggle"), call("onClickRandomAlleyToggle")]),
        button("OkBtn", "OK", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 150), size=(520, 140)),
               call("onClickChangeAlleyOk")),
    ])


def ads_and_promotion():
    """The banner strip at the bottom (100 units high: the menus' widgets move up by as much while
    it shows), the full-screen house-ad slot and the new-game promotion panel, over everything."""
    def close_button(name, *actions):
        return ui(name, rect((1, 1), pivot=(1, 1), pos=(-30, -30), size=(130, 130)), components=[
            image("Textures/UI/buttonRound", [0, 0, 0, 0.7]), {"type": "Button", "onClick": list(actions)}],
            children=[label("Text", "X", full(), size=64)])

    def promo(operation):
        return call(operation, target="Canvas/MoreGames", component="newGamePromo")

    banner = ui("BannerAdPlace", rect((0.5, 0), pivot=(0.5, 0), size=(1080, 100)), active=False,
                components=[image("", [0, 0, 0, 0.6])], children=[
                    ui("Ad", full(), active=False, components=[image("Textures/HouseAds/banner0"), {"type": "Button"}])])
    full_screen_ad = ui("HouseAdFull", full(), active=False, children=[
        ui("Backdrop", full(), components=[image("", [0, 0, 0, 0.92])]),
        ui("Picture", centre(0, 900, 1600), components=[image("", preserveAspect=True), {"type": "Button"}]),
        label("AdLabel", "AD", rect((0, 1), pivot=(0, 1), pos=(30, -40), size=(120, 70)), size=40,
              color=[1, 1, 1, 0.7]),
        close_button("CloseBtn"),
    ])
    more_games = ui("MoreGames", full(), components=[{"type": "newGamePromo"}], children=[
        ui("Loading", full(), active=False, children=[
            ui("Round", centre(0, 150, 150), components=[image("Textures/UI/loadingRing", GOLD, raycastTarget=False)]),
            ui("ErrorText", centre(-200, 900, 120), active=False,
               components=[text("THE NEW GAME COULD NOT BE LOADED", 40)]),
        ]),
        ui("BGBlack", full(), active=False, components=[image("", [0, 0, 0, 0.94])], children=[
            ui("ImagePlace", centre(0, 900, 1600), children=[
                ui("Image", full(), components=[{"type": "RawImage"},
                                                {"type": "Button", "onClick": [promo("onClickMoreGamesImage")]}])]),
            close_button("CloseBtn", promo("onClickMoreGamesClose")),
        ]),
        button("GoToMoreGamesStore", "GET IT", centre(-860, 500, 120), promo("goToMoreGamesStore"),
               click_sound=False),
    ])
    more_games["children"][-1]["active"] = False
    return [banner, full_screen_ad, more_games]


def canvas():
    screens = [
        main_menu(), mode_select(), enter_name(),
        about(),
        ball_select_screen(),
        with_menu_widgets(with_history(stats())),
        with_replay_button(in_game_widgets(in_game())), pause(), with_menu_widgets(game_over()),
        message_box(),
        help_screen(),
        settings(),
        with_menu_widgets(high_scores()),
        change_alley_screen(),
    ]
    return {"name": "Canvas", "rect": rect((0, 0), pivot=(0, 0), size=(1080, 1920)),
            "components": [{"type": "Canvas", "referenceWidth": 1080, "referenceHeight": 1920, "matchWidthOrHeight": 0},
                           {"type": "ButtonListnerScript"}],
            "children": screens + [rate_game_msg()] + ads_and_promotion()}


# Asset folders a background load of this scene reads ahead, beyond what the data names: the
# controller's sound catalogue, the music, the ball and alley pictures it picks in code.
PRELOAD = ["Meshes", "Textures", "Sounds", "Musics"]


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
    scene = {"templates": {"pin": pin_template()}, "objects": objects, "preload": PRELOAD}
    # An output path on the command line writes there instead (the freshness test uses it).
    with open(sys.argv[1] if len(sys.argv) > 1 else OUT, "w") as f:
        f.write("// The game scene. Made by tools/scenes/make_game_scene.py; edit that and run it again.\n")
        f.write(dumps(scene))
        f.write("\n")


if __name__ == "__main__":
    main()

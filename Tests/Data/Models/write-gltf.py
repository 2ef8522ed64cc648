#!/usr/bin/env python3
# Writes the glTF 2.0 fixtures, whose buffers are binary: coloured-square.gltf (one square
# with COLOR_0, its buffer embedded as base64), moved-triangle.glb (one triangle without
# vertex colours under a node that mirrors it in x and moves it up by 2, coloured by its
# material's baseColorFactor) and glass-gltf.gltf (a square whose material's
# baseColorFactor is 40% opaque). Run it here after changing it: python3 write-gltf.py
import base64, json, struct


def pad(data, filler=b"\0"):
    return data + filler * (-len(data) % 4)


def accessor(view, count, kind, component_type=5126, **extra):
    return dict(bufferView=view, componentType=component_type, count=count, type=kind, **extra)


def coloured_square():
    positions = [(-1, 0, 1), (1, 0, 1), (1, 0, -1), (-1, 0, -1)]
    colours = [(1, 0, 0, 1), (0, 1, 0, 1), (0, 0, 1, 1), (1, 1, 1, 1)]
    indices = [0, 1, 2, 0, 2, 3]
    position_bytes = b"".join(struct.pack("<3f", *p) for p in positions)
    colour_bytes = b"".join(struct.pack("<4f", *c) for c in colours)
    index_bytes = pad(struct.pack("<6H", *indices))
    data = position_bytes + colour_bytes + index_bytes
    return {
        "asset": {"version": "2.0"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "Square", "mesh": 0}],
        "meshes": [{"name": "Square", "primitives": [
            {"attributes": {"POSITION": 0, "COLOR_0": 1}, "indices": 2}]}],
        "accessors": [
            accessor(0, 4, "VEC3", min=[-1, 0, -1], max=[1, 0, 1]),
            accessor(1, 4, "VEC4"),
            accessor(2, 6, "SCALAR", 5123),
        ],
        "bufferViews": [
            {"buffer": 0, "byteOffset": 0, "byteLength": 48},
            {"buffer": 0, "byteOffset": 48, "byteLength": 64},
            {"buffer": 0, "byteOffset": 112, "byteLength": 12},
        ],
        "buffers": [{"byteLength": len(data),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(data).decode()}],
    }


def moved_triangle():
    positions = [(-1, 0, 0), (1, 0, 0), (0, 1, 0)]
    data = b"".join(struct.pack("<3f", *p) for p in positions)
    document = {
        "asset": {"version": "2.0"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "Lifted", "translation": [0, 2, 0], "scale": [-1, 1, 1], "mesh": 0}],
        "meshes": [{"name": "Triangle", "primitives": [{"attributes": {"POSITION": 0}, "material": 0}]}],
        "materials": [{"name": "Orange", "pbrMetallicRoughness": {"baseColorFactor": [1, 0.5, 0, 1]}}],
        "accessors": [accessor(0, 3, "VEC3", min=[-1, 0, 0], max=[1, 1, 0])],
        "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": len(data)}],
        "buffers": [{"byteLength": len(data)}],
    }
    text = pad(json.dumps(document).encode(), b" ")
    binary = pad(data)
    chunks = struct.pack("<I4s", len(text), b"JSON") + text + struct.pack("<I4s", len(binary), b"BIN\0") + binary
    return struct.pack("<4sII", b"glTF", 2, 12 + len(chunks)) + chunks


def glass_square():
    positions = [(-1, 0, 1), (1, 0, 1), (1, 0, -1), (-1, 0, -1)]
    data = b"".join(struct.pack("<3f", *p) for p in positions) + pad(struct.pack("<6H", 0, 1, 2, 0, 2, 3))
    return {
        "asset": {"version": "2.0"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "Glass", "mesh": 0}],
        "meshes": [{"name": "Glass", "primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": 0}]}],
        "materials": [{"name": "Glass", "alphaMode": "BLEND",
                       "pbrMetallicRoughness": {"baseColorFactor": [1, 0.5, 0, 0.4]}}],
        "accessors": [accessor(0, 4, "VEC3", min=[-1, 0, -1], max=[1, 0, 1]), accessor(1, 6, "SCALAR", 5123)],
        "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 48},
                        {"buffer": 0, "byteOffset": 48, "byteLength": 12}],
        "buffers": [{"byteLength": len(data),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(data).decode()}],
    }


with open("glass-gltf.gltf", "w") as file:
    json.dump(glass_square(), file, indent=1)
    file.write("\n")
with open("coloured-square.gltf", "w") as file:
    json.dump(coloured_square(), file, indent=1)
    file.write("\n")
with open("moved-triangle.glb", "wb") as file:
    file.write(moved_triangle())

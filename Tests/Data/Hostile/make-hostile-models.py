#!/usr/bin/env python3
"""Writes the hostile models of this folder but fbx-of-broken-records.fbx, which is kept as
it is: each a file of at most 1 MiB that makes a reader crash or take memory far beyond what
the file holds. Run it from anywhere; it writes beside itself.

    python3 make-hostile-models.py
"""
import base64
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as file:
        file.write(data if isinstance(data, bytes) else data.encode())


# glTF: one triangle, non-indexed, with the accessor and buffer view changed.
TRIANGLE = struct.pack("<9f", 0, 0, 0, 1, 0, 0, 0, 1, 0)


def gltf(accessor, buffer_view, data=TRIANGLE, indices=""):
    uri = "data:application/octet-stream;base64," + base64.b64encode(data).decode()
    return ('{"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}], '
            '"meshes": [{"primitives": [{"attributes": {"POSITION": 0}' + indices + '}]}], '
            '"accessors": [' + accessor + '], "bufferViews": [' + buffer_view + '], '
            '"buffers": [{"byteLength": ' + str(len(data)) + ', "uri": "' + uri + '"}]}\n')


PLAIN_VIEW = '{"buffer": 0, "byteLength": 36}'
# A sparse accessor must name the indices of the elements it replaces; this one names none.
write("gltf-sparse-without-indices.gltf",
      gltf('{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", '
           '"sparse": {"count": 2, "values": {"bufferView": 0}}}', PLAIN_VIEW))
# Indices of 4 bytes each, 1 byte apart.
write("gltf-short-stride.gltf",
      gltf('{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}, '
           '{"bufferView": 1, "componentType": 5125, "count": 3, "type": "SCALAR"}',
           '{"buffer": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 12, "byteStride": 1}',
           TRIANGLE + struct.pack("<3I", 0, 1, 2), ', "indices": 1'))
# An accessor of 300,000,000 positions, all zero but the one that its sparse part sets, in a
# buffer of 36 bytes.
write("gltf-sparse-of-count-3e8.gltf",
      gltf('{"componentType": 5126, "count": 300000000, "type": "VEC3", '
           '"sparse": {"count": 1, "indices": {"bufferView": 0, "componentType": 5125}, '
           '"values": {"bufferView": 0}}}', PLAIN_VIEW))

# PLY: one face whose list claims 500,000,000 corners, in a binary file of 247 bytes or so.
PLY_HEADER = ("ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
              "property float z\nelement face 1\nproperty list uint int vertex_indices\nend_header\n")
write("ply-face-list-of-count-5e8.ply",
      PLY_HEADER.encode() + TRIANGLE + struct.pack("<I3i", 500000000, 0, 1, 2))

# COLLADA: the yellow tent of Tests/Data/Models with one part changed.
with open(os.path.join(HERE, "..", "Models", "yellow-tent.dae")) as file:
    TENT = file.read()


def tent(old, new):
    assert old in TENT
    return TENT.replace(old, new)


write("collada-stride-of-1e9.dae", tent('count="4" stride="3"', 'count="4" stride="1000000000"'))
write("collada-vcount-of-4e8.dae", tent("<vcount>3 3</vcount>", "<vcount>3 400000000</vcount>"))
# A skin whose weights claim 2,000,000,000 vertices.
SKIN = """  <library_controllers>
    <controller id="Skin">
      <skin source="#Tent-mesh">
        <source id="Skin-joints">
          <Name_array id="Skin-joints-array" count="1">Bone</Name_array>
          <technique_common>
            <accessor source="#Skin-joints-array" count="1" stride="1"><param name="JOINT" type="name"/></accessor>
          </technique_common>
        </source>
        <source id="Skin-weights">
          <float_array id="Skin-weights-array" count="1">1</float_array>
          <technique_common>
            <accessor source="#Skin-weights-array" count="1" stride="1"><param name="WEIGHT" type="float"/></accessor>
          </technique_common>
        </source>
        <joints>
          <input semantic="JOINT" source="#Skin-joints"/>
        </joints>
        <vertex_weights count="2000000000">
          <input semantic="JOINT" source="#Skin-joints" offset="0"/>
          <input semantic="WEIGHT" source="#Skin-weights" offset="1"/>
          <vcount>1 1 1 1</vcount>
          <v>0 0 0 0 0 0 0 0</v>
        </vertex_weights>
      </skin>
    </controller>
  </library_controllers>
"""
write("collada-vertex-weights-of-count-2e9.dae",
      tent("  <library_visual_scenes>", SKIN + "  <library_visual_scenes>"))


# FBX 7400, binary: records of an end offset, a property count, the properties' length and a
# name, then the properties and the nested records, closed by 13 zero bytes.
def fbx_property(value):
    if isinstance(value, str):
        return b"S" + struct.pack("<I", len(value.encode("latin-1"))) + value.encode("latin-1")
    if isinstance(value, int):
        return b"L" + struct.pack("<q", value)
    return value  # already encoded


def fbx_array(kind, count, payload, encoding):
    return kind + struct.pack("<III", count, encoding, len(payload)) + payload


def fbx_record(name, properties, children, at):
    props = b"".join(fbx_property(p) for p in properties)
    head_size = 13 + len(name)
    body = b""
    for child in children:
        body += child(at + head_size + len(props) + len(body))
    if children:
        body += b"\0" * 13
    end = at + head_size + len(props) + len(body)
    return struct.pack("<III", end, len(properties), len(props)) + bytes([len(name)]) + name.encode() + props + body


def record(name, properties=(), children=()):
    return lambda at: fbx_record(name, properties, children, at)


def binary_fbx(vertices):
    """A one-triangle model whose Vertices property is `vertices`, an encoded array."""
    header = b"Kaydara FBX Binary  \0\x1a\0" + struct.pack("<I", 7400)
    top = [
        record("FBXHeaderExtension", (), [record("FBXVersion", (b"I" + struct.pack("<i", 7400),))]),
        record("Objects", (), [
            record("Geometry", (1000, "Geometry\0\x01Tri", "Mesh"), [
                record("Vertices", (vertices,)),
                record("PolygonVertexIndex", (fbx_array(b"i", 3, struct.pack("<3i", 0, 1, -3), 0),)),
            ]),
            record("Model", (2000, "Model\0\x01Tri", "Mesh"), [record("Version", (b"I" + struct.pack("<i", 232),))]),
        ]),
        record("Connections", (), [record("C", ("OO", 1000, 2000)), record("C", ("OO", 2000, 0))]),
    ]
    body = b""
    for item in top:
        body += item(len(header) + len(body))
    return header + body + b"\0" * 13


# A compressed array that claims 536,870,910 doubles (4 GiB) and inflates to 24 bytes.
write("fbx-array-claiming-536870910-doubles.fbx",
      binary_fbx(fbx_array(b"d", 536870910, zlib.compress(struct.pack("<3d", 0, 0, 0)), 1)))


# A compressed array of 134,217,726 doubles that do inflate: 1 GiB from about 1 MiB.
def zeros_compressed(size):
    packer = zlib.compressobj(9)
    chunk = bytes(1 << 24)
    out = b"".join(packer.compress(chunk) for _ in range(size // len(chunk)))
    return out + packer.compress(bytes(size % len(chunk))) + packer.flush()


write("fbx-array-inflating-to-1-gib.fbx", binary_fbx(fbx_array(b"d", 134217726, zeros_compressed(134217726 * 8), 1)))

# Run by Blender headless:
#     blender -b --factory-startup --python export-model.py -- OUTPUT_DIRECTORY
# Makes a small model as an artist would, exports it into OUTPUT_DIRECTORY/Assets/Meshes in
# every format that the builder reads, and writes what the game should get from each into
# OUTPUT_DIRECTORY/expected.txt, one line per part,
#     NAME red green blue  min-x min-y min-z  max-x max-y max-z
# with the colour as the bytes of Blender's colour picker and the extent in the game's
# axes (x right, y up, z towards the viewer: Blender's x, z and -y), and one line
#     corners red green blue  red green blue
# for the two colours of the two-tone box, its top and its sides, and one line
#     glass red green blue alpha
# for the box of a material that is 40% opaque, its alpha as the byte it should be, and one
#     sheared AREA
# for the surface area of a box and the child under it, turned and scaled unevenly. It also
# writes the exporters' faults that Assets/README.md works around, with and without the
# workaround.
import math
import os
import sys

import bpy
from mathutils import Matrix, Vector


def linear_from_srgb(byte):
    value = byte / 255.0
    return value / 12.92 if value <= 0.04045 else ((value + 0.055) / 1.055) ** 2.4


def add_box(name, size, location, parent=None):
    bpy.ops.mesh.primitive_cube_add(size=1.0, location=(0.0, 0.0, 0.0))
    box = bpy.context.active_object
    box.name = name
    box.data.name = name
    box.data.transform(Matrix.Diagonal((size[0], size[1], size[2], 1.0)))
    box.location = location
    if parent:
        box.parent = parent
    return box


def paint(box, srgb, domain, data_type):
    attribute = box.data.color_attributes.new("Col", data_type, domain)
    box.data.color_attributes.active_color = attribute
    colour = [linear_from_srgb(c) for c in srgb] + [1.0]
    for element in attribute.data:
        element.color = colour  # always linear, whatever the attribute stores


def make_model():
    bpy.ops.object.select_all(action="SELECT")
    bpy.ops.object.delete()
    parts = []

    # The body: an orange material, rounded by a subdivision that only an export with
    # modifiers applied keeps, smooth shaded; lifted and turned as the parent of the rest.
    body = add_box("Body", (3.0, 1.0, 0.5), (0.5, 0.0, 0.25))
    bpy.ops.object.shade_smooth()
    body.modifiers.new("Subdivision", "SUBSURF").levels = 1
    orange = (232, 149, 64)
    material = bpy.data.materials.new("Orange")
    material.use_nodes = True
    shader = material.node_tree.nodes["Principled BSDF"]
    shader.inputs["Base Color"].default_value = [linear_from_srgb(c) for c in orange] + [1.0]
    material.diffuse_color = shader.inputs["Base Color"].default_value
    body.data.materials.append(material)
    parts.append((body, orange))

    # Painted mid grey in vertex paint mode's way (face corners, bytes), on top.
    painted = add_box("Painted", (1.0, 0.6, 0.6), (1.0, 0.0, 0.75), parent=body)
    grey = (128, 128, 128)
    paint(painted, grey, "CORNER", "BYTE_COLOR")
    parts.append((painted, grey))

    # Mirrored by a negative scale, in front (Blender's -y), painted too.
    mirrored = add_box("Mirrored", (0.4, 0.4, 0.8), (-1.0, -1.5, 0.15), parent=body)
    mirrored.scale = (-1.0, 1.0, 1.0)
    blue = (51, 153, 230)
    paint(mirrored, blue, "CORNER", "BYTE_COLOR")
    parts.append((mirrored, blue))
    return parts


def game_extent(obj):
    evaluated = obj.evaluated_get(bpy.context.evaluated_depsgraph_get())
    mesh = evaluated.to_mesh()
    points = [evaluated.matrix_world @ v.co for v in mesh.vertices]
    evaluated.to_mesh_clear()
    game = [Vector((p.x, p.z, -p.y)) for p in points]
    low = [min(p[i] for p in game) for i in range(3)]
    high = [max(p[i] for p in game) for i in range(3)]
    return low, high


# One line a part: NAME red green blue, then its extent; one for the two-tone box, and one
# for the glass box.
def write_expected(parts, extents, corner_colours, glass, sheared_area, path):
    with open(path, "w") as out:
        for name, colour in parts:
            low, high = extents[name]
            out.write(" ".join([name] + [str(c) for c in colour] + ["%.6f" % v for v in low + high]) + "\n")
        out.write(" ".join(["corners"] + [str(c) for c in corner_colours[0] + corner_colours[1]]) + "\n")
        out.write(" ".join(["glass"] + [str(c) for c in glass]) + "\n")
        out.write("sheared %.6f\n" % sheared_area)


# With the settings that Assets/README.md gives for each format.
def export_model(path):
    bpy.ops.export_scene.gltf(filepath=path("model-glb.glb"), export_format="GLB", export_apply=True)
    bpy.ops.export_scene.gltf(filepath=path("model-gltf.gltf"), export_format="GLTF_SEPARATE", export_apply=True)
    bpy.ops.wm.obj_export(filepath=path("model-obj.obj"), export_colors=True)
    bpy.ops.export_scene.fbx(filepath=path("model-fbx.fbx"))
    # Files that say other units and axes, which the builder applies: the same model.
    bpy.ops.export_scene.fbx(filepath=path("model-fbx-units.fbx"), apply_scale_options="FBX_SCALE_UNITS")
    bpy.ops.export_scene.fbx(filepath=path("model-fbx-z-up.fbx"), axis_forward="Y", axis_up="Z")
    bpy.ops.wm.collada_export(filepath=path("model-dae.dae"), apply_modifiers=True)
    bpy.ops.export_mesh.ply(filepath=path("model-ply.ply"), axis_forward="-Z", axis_up="Y")


# PLY keeps a negative scale in the positions without turning the faces round. The
# workaround: apply the scale (Object > Apply > Scale), then turn the faces outward again
# (in Edit Mode, Mesh > Normals > Recalculate Outside).
def export_ply_with_scale_applied(path):
    mirrored = bpy.data.objects["Mirrored"]
    bpy.ops.object.select_all(action="DESELECT")
    mirrored.select_set(True)
    bpy.context.view_layer.objects.active = mirrored
    bpy.ops.object.transform_apply(location=False, rotation=False, scale=True)
    bpy.ops.object.mode_set(mode="EDIT")
    bpy.ops.mesh.select_all(action="SELECT")
    bpy.ops.mesh.normals_make_consistent(inside=False)
    bpy.ops.object.mode_set(mode="OBJECT")
    bpy.ops.export_mesh.ply(filepath=path("scale-applied-ply.ply"), axis_forward="-Z", axis_up="Y")


# A box painted red on top and grey on its sides, in face corners as Vertex Paint paints.
# Blender 3.4's glTF and PLY exporters take the colour of corner N for vertex N, so the
# top's red is lost. The workaround: faces with vertices of their own (an Edge Split
# modifier at 0 degrees, applied), which is enough for PLY; for glTF, the colours also
# converted to the vertices (Convert Attribute, domain Vertex), which PLY would not write.
def export_corner_colours(path):
    bpy.ops.object.select_all(action="SELECT")
    bpy.ops.object.delete()
    box = add_box("TwoTone", (1.0, 1.0, 1.0), (0.0, 0.0, 0.0))
    top, sides = (204, 51, 51), (128, 128, 128)
    attribute = box.data.color_attributes.new("Col", "BYTE_COLOR", "CORNER")
    for face in box.data.polygons:
        colour = top if face.normal.z > 0.5 else sides
        for corner in face.loop_indices:
            attribute.data[corner].color = [linear_from_srgb(c) for c in colour] + [1.0]
    bpy.ops.export_scene.gltf(filepath=path("corners-painted.glb"), export_format="GLB", export_apply=True)
    bpy.ops.export_mesh.ply(filepath=path("corners-painted-ply.ply"), axis_forward="-Z", axis_up="Y")
    box.modifiers.new("EdgeSplit", "EDGE_SPLIT").split_angle = 0.0
    bpy.ops.object.modifier_apply(modifier="EdgeSplit")
    bpy.ops.export_mesh.ply(filepath=path("corners-split-ply.ply"), axis_forward="-Z", axis_up="Y")
    box.data.attributes.active = box.data.attributes["Col"]
    bpy.ops.geometry.attribute_convert(mode="GENERIC", domain="POINT", data_type="BYTE_COLOR")
    bpy.ops.export_scene.gltf(filepath=path("corners-per-vertex.glb"), export_format="GLB", export_apply=True)
    return top, sides


# A box of a material whose Alpha is 0.4 (Material > Settings > Blend Mode: Alpha Blend), in
# every format that holds materials: glTF's baseColorFactor, MTL's "d", FBX's Opacity,
# COLLADA's <transparent>. PLY holds no materials.
def export_transparent(path):
    bpy.ops.object.select_all(action="SELECT")
    bpy.ops.object.delete()
    box = add_box("Glass", (1.0, 1.0, 1.0), (0.0, 0.0, 0.0))
    colour, alpha = (51, 153, 230), 0.4
    material = bpy.data.materials.new("Glass")
    material.use_nodes = True
    shader = material.node_tree.nodes["Principled BSDF"]
    shader.inputs["Base Color"].default_value = [linear_from_srgb(c) for c in colour] + [1.0]
    shader.inputs["Alpha"].default_value = alpha
    material.diffuse_color = [linear_from_srgb(c) for c in colour] + [alpha]
    material.blend_method = "BLEND"
    box.data.materials.append(material)
    bpy.ops.export_scene.gltf(filepath=path("glass-glb.glb"), export_format="GLB", export_apply=True)
    bpy.ops.wm.obj_export(filepath=path("glass-obj.obj"))
    bpy.ops.export_scene.fbx(filepath=path("glass-fbx.fbx"))
    bpy.ops.wm.collada_export(filepath=path("glass-dae.dae"), apply_modifiers=True)
    return colour + (round(alpha * 255),)


def world_area(obj):
    mesh = obj.evaluated_get(bpy.context.evaluated_depsgraph_get()).to_mesh()
    area = 0.0
    for face in mesh.polygons:
        corners = [obj.matrix_world @ mesh.vertices[i].co for i in face.vertices]
        for i in range(1, len(corners) - 1):
            area += (corners[i] - corners[0]).cross(corners[i + 1] - corners[0]).length / 2
    obj.evaluated_get(bpy.context.evaluated_depsgraph_get()).to_mesh_clear()
    return area


# A box turned 45 degrees, parented keeping its transform (Object > Parent > Object (Keep
# Transform)) to a box turned 30 degrees and scaled 2 in x: relative to its parent the child
# is sheared, which the glTF and FBX exporters cannot write. The workaround: the parent's
# rotation and scale applied first (Object > Apply > Rotation & Scale).
def export_sheared_child(path):
    bpy.ops.object.select_all(action="SELECT")
    bpy.ops.object.delete()
    parent = add_box("Parent", (1.0, 1.0, 1.0), (0.0, 0.0, 0.0))
    parent.rotation_euler = (0.0, 0.0, math.radians(30.0))
    parent.scale = (2.0, 1.0, 1.0)
    child = add_box("Child", (1.0, 1.0, 1.0), (3.0, 0.0, 0.0))
    child.rotation_euler = (0.0, 0.0, math.radians(45.0))
    bpy.context.view_layer.update()
    bpy.ops.object.select_all(action="DESELECT")
    child.select_set(True)
    parent.select_set(True)
    bpy.context.view_layer.objects.active = parent
    bpy.ops.object.parent_set(type="OBJECT", keep_transform=True)
    bpy.context.view_layer.update()
    area = world_area(parent) + world_area(child)
    exports = {
        "glb": lambda name: bpy.ops.export_scene.gltf(filepath=path(name), export_format="GLB", export_apply=True),
        "obj": lambda name: bpy.ops.wm.obj_export(filepath=path(name)),
        "fbx": lambda name: bpy.ops.export_scene.fbx(filepath=path(name)),
        "dae": lambda name: bpy.ops.wm.collada_export(filepath=path(name), apply_modifiers=True),
    }
    names = ["sheared-%s.%s" % (suffix, suffix) for suffix in exports]
    for suffix in exports:
        exports[suffix]("sheared-%s.%s" % (suffix, suffix))
    bpy.ops.object.select_all(action="DESELECT")
    parent.select_set(True)
    bpy.context.view_layer.objects.active = parent
    bpy.ops.object.transform_apply(location=False, rotation=True, scale=True)
    for suffix in ("glb", "fbx"):
        names.append("sheared-applied-%s.%s" % (suffix, suffix))
        exports[suffix](names[-1])
    for name in names:  # the boxes have no colours
        with open(path(os.path.splitext(name)[0] + ".import.txt"), "w") as settings:
            settings.write("default-colour 1 1 1\n")
    return area


def main():
    directory = sys.argv[sys.argv.index("--") + 1]
    meshes = os.path.join(directory, "Assets", "Meshes")
    os.makedirs(meshes, exist_ok=True)
    path = lambda name: os.path.join(meshes, name)
    parts = [(obj.name, colour) for obj, colour in make_model()]
    extents = {name: game_extent(bpy.data.objects[name]) for name, _ in parts}
    export_model(path)
    export_ply_with_scale_applied(path)
    corner_colours = export_corner_colours(path)
    glass = export_transparent(path)
    sheared_area = export_sheared_child(path)
    write_expected(parts, extents, corner_colours, glass, sheared_area, os.path.join(directory, "expected.txt"))


if __name__ == "__main__":
    main()

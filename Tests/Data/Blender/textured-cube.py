# Run by Blender headless:
#     blender -b --factory-startup --python textured-cube.py -- TEXTURE_DIRECTORY OUTPUT_DIRECTORY
# Makes the default cube with its own UV layout, its material's Base Color an Image Texture
# (rgb.png, Linear, Repeat; Metallic 0, as glTF's default metallicFactor of 1 would darken it
# in other renderers), bakes that colour into each face corner with Cycles (Diffuse, Color
# only), and writes one line per corner to OUTPUT_DIRECTORY/corners.txt:
#     x y z red green blue
# in the game's axes (Blender's x, z, -y) and sRGB bytes. Then, with the baked colours
# removed again (else they would be the vertex colours), exports the cube as cube.glb,
# cube.obj (with cube.mtl, the image beside), cube.fbx (the image embedded) and cube.dae (its
# <init_from> naming the image beside it).
import importlib.util
import os
import shutil
import sys

import bpy

# The bake itself is the one that bake-texture.py makes of its grids.
_spec = importlib.util.spec_from_file_location(
    "bake_texture", os.path.join(os.path.dirname(os.path.abspath(__file__)), "bake-texture.py"))
bake_texture = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(bake_texture)


def make_cube(texture_directory, output_directory):
    bpy.ops.mesh.primitive_cube_add(size=2.0)
    cube = bpy.context.active_object
    cube.name = "Cube"
    material = bpy.data.materials.new("Checker")
    material.use_nodes = True
    nodes = material.node_tree.nodes
    image_path = os.path.join(output_directory, "rgb.png")
    shutil.copy(os.path.join(texture_directory, "rgb.png"), image_path)
    texture = nodes.new("ShaderNodeTexImage")
    texture.image = bpy.data.images.load(image_path)
    texture.interpolation = "Linear"
    texture.extension = "REPEAT"
    shader = nodes["Principled BSDF"]
    shader.inputs["Metallic"].default_value = 0.0
    material.node_tree.links.new(texture.outputs["Color"], shader.inputs["Base Color"])
    cube.data.materials.append(material)
    return cube


def bake(cube):
    colours = cube.data.color_attributes.new("Baked", "BYTE_COLOR", "CORNER")
    cube.data.color_attributes.active_color = colours
    bake_texture.bake([cube])


def write_corners(cube, path):
    mesh = cube.data
    baked = mesh.color_attributes["Baked"].data
    with open(path, "w") as output:
        for loop in mesh.loops:
            x, y, z = cube.matrix_world @ mesh.vertices[loop.vertex_index].co
            colour = [round(component * 255) for component in baked[loop.index].color_srgb[:3]]
            output.write("%r %r %r %d %d %d\n" % (x, z, -y, *colour))


def export(output_directory):
    base = os.path.join(output_directory, "cube")
    bpy.ops.export_scene.gltf(filepath=base + ".glb", export_format="GLB")
    bpy.ops.wm.obj_export(filepath=base + ".obj", path_mode="RELATIVE")
    bpy.ops.export_scene.fbx(filepath=base + ".fbx", path_mode="COPY", embed_textures=True)
    bpy.ops.wm.collada_export(filepath=base + ".dae")


def main():
    texture_directory, output_directory = sys.argv[sys.argv.index("--") + 1:][:2]
    bpy.ops.wm.read_factory_settings(use_empty=True)
    cube = make_cube(texture_directory, output_directory)
    bake(cube)
    write_corners(cube, os.path.join(output_directory, "corners.txt"))
    cube.data.color_attributes.remove(cube.data.color_attributes["Baked"])
    export(output_directory)


main()

# Run by Blender headless:
#     blender -b --factory-startup --python bake-texture.py -- TEXTURE_DIRECTORY OUTPUT_FILE
# Gives grids of face corners texture coordinates inside and outside the image, colours them
# from an image texture times a factor as an artist would (Image Texture, Linear, into a
# Multiply, into the Base Color), bakes that colour into each corner with Cycles (Diffuse,
# Color only, to a Color Attribute), and writes one line per corner to OUTPUT_FILE:
#     IMAGE EXTENSION factor-red factor-green factor-blue u v red green blue
# with Blender's u and v (v up from the image's bottom row) and the baked sRGB bytes.
import sys

import bpy

# The image, Blender's extension (its wrap mode), and the linear factor of each grid. Blender
# bakes each corner's colour a hair inside its face (about 0.002 in texture coordinates), so
# the two agree within 2 only where the image changes by less than about 1000 per unit of
# texture coordinate: the 2 x 2 image, repeated or not, and the 9 x 9 gradient without the
# seam that repeating it makes (224 to 0 within one ninth).
CASES = [
    ("rgb.png", "REPEAT", (1.0, 1.0, 1.0)),
    ("rgb.png", "EXTEND", (0.5, 0.8, 0.2)),
    ("interlaced.png", "EXTEND", (0.25, 1.0, 0.6)),
]


def corner_coordinate(index):
    # Spread over -0.6 to 1.6 on both axes, off the texel centres, so that the samples blend
    # neighbouring texels and wrap.
    return (-0.6 + ((index * 37) % 101) * 0.022, -0.6 + ((index * 53) % 97) * 0.0229)


def add_grid(number, image_name, extension, factor, texture_directory):
    bpy.ops.mesh.primitive_grid_add(x_subdivisions=5, y_subdivisions=5, location=(3.0 * number, 0.0, 0.0))
    grid = bpy.context.active_object
    mesh = grid.data
    layer = mesh.uv_layers.active
    for index in range(len(mesh.loops)):
        layer.data[index].uv = corner_coordinate(index)
    material = bpy.data.materials.new("m%d" % number)
    material.use_nodes = True
    nodes = material.node_tree.nodes
    texture = nodes.new("ShaderNodeTexImage")
    texture.image = bpy.data.images.load("%s/%s" % (texture_directory, image_name), check_existing=True)
    texture.interpolation = "Linear"
    texture.extension = extension
    multiply = nodes.new("ShaderNodeMixRGB")
    multiply.blend_type = "MULTIPLY"
    multiply.inputs["Fac"].default_value = 1.0
    multiply.inputs["Color2"].default_value = (factor[0], factor[1], factor[2], 1.0)
    links = material.node_tree.links
    links.new(texture.outputs["Color"], multiply.inputs["Color1"])
    links.new(multiply.outputs["Color"], nodes["Principled BSDF"].inputs["Base Color"])
    mesh.materials.append(material)
    colours = mesh.color_attributes.new("Baked", "BYTE_COLOR", "CORNER")
    mesh.color_attributes.active_color = colours
    return grid


def bake(grids):
    scene = bpy.context.scene
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = 1
    scene.render.bake.use_pass_direct = False
    scene.render.bake.use_pass_indirect = False
    scene.render.bake.use_pass_color = True
    scene.render.bake.target = "VERTEX_COLORS"
    for grid in grids:
        grid.select_set(True)
    bpy.context.view_layer.objects.active = grids[0]
    bpy.ops.object.bake(type="DIFFUSE")


def main():
    texture_directory, output_file = sys.argv[sys.argv.index("--") + 1:][:2]
    bpy.ops.wm.read_factory_settings(use_empty=True)
    grids = [add_grid(number, *case, texture_directory) for number, case in enumerate(CASES)]
    bake(grids)
    with open(output_file, "w") as output:
        for grid, (image_name, extension, factor) in zip(grids, CASES):
            mesh = grid.data
            coordinates = mesh.uv_layers.active.data
            baked = mesh.color_attributes["Baked"].data
            for index in range(len(mesh.loops)):
                u, v = coordinates[index].uv
                colour = [round(component * 255) for component in baked[index].color_srgb[:3]]
                output.write("%s %s %r %r %r %r %r %d %d %d\n" % (
                    image_name, extension, factor[0], factor[1], factor[2], u, v, *colour))


if __name__ == "__main__":
    main()

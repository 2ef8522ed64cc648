# Run by Blender headless:
#     blender -b --factory-startup --python export-translucent.py -- OUTPUT_DIRECTORY
# Makes the round trip's model (Blender/export-model.py) with its body's material see-through,
# Alpha 0.4 with Blend Mode Alpha Blend, and exports it as glTF with the settings of
# Assets/README.md, as OUTPUT_DIRECTORY/plain.glb: the file that the optimisers then rewrite.
import importlib.util
import os
import sys

import bpy

here = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("export_model", os.path.join(here, "..", "Blender", "export-model.py"))
export_model = importlib.util.module_from_spec(spec)
spec.loader.exec_module(export_model)

directory = sys.argv[sys.argv.index("--") + 1]
os.makedirs(directory, exist_ok=True)
export_model.make_model()
material = bpy.data.materials["Orange"]
material.node_tree.nodes["Principled BSDF"].inputs["Alpha"].default_value = 0.4
material.blend_method = "BLEND"
bpy.ops.export_scene.gltf(filepath=os.path.join(directory, "plain.glb"), export_format="GLB", export_apply=True)

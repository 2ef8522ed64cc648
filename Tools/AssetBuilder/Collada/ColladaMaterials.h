// Which geometry instances of a COLLADA file bind no material. assimp gives the meshes of
// such an instance the file's first material, which would paint an object that has none
// in another object's colour.
#pragma once

#include <set>
#include <string>
#include <utility>

// (node, geometry) pairs, each node by its name and again by its id, the geometry by its id:
// {"Mirrored", "Mirrored-mesh"} for <node name="Mirrored"> holding
// <instance_geometry url="#Mirrored-mesh"/> without a <bind_material>.
using UnboundInstances = std::set<std::pair<std::string, std::string>>;

UnboundInstances FindInstancesWithoutMaterial(const std::string& text);

/*
 * Finds geometry instances without a material by scanning the raw COLLADA text, with no XML tree
 * built. Each <node> tag is visited in turn, and the instances lying directly in it are entered as
 * pairs of node and geometry unless they hold an <instance_material>.
 */
#include "Collada/ColladaMaterials.h"

#include <algorithm>

namespace {

// The blank in front keeps a search for id from matching the end of a longer name such as sid. A
// missing attribute and an empty one both give an empty string.
std::string AttributeOf(const std::string& tag, const std::string& name) {
    const std::string start = " " + name + "=\"";
    const size_t at = tag.find(start);
    if (at == std::string::npos) {
        return std::string();
    }
    const size_t valueStart = at + start.size();
    const size_t valueEnd = tag.find('"', valueStart);
    return valueEnd == std::string::npos ? std::string() : tag.substr(valueStart, valueEnd - valueStart);
}

// Where the element that starts at `at` opens with "<name" and a blank, '>' or "/>".
bool StartsElement(const std::string& text, size_t at, const std::string& name) {
    const size_t after = at + name.size() + 1;
    return after < text.size() && (text[after] == ' ' || text[after] == '>' || text[after] == '/' ||
                                   text[after] == '\n' || text[after] == '\t' || text[after] == '\r');
}

// Goes on past longer names with the same beginning: a search for node skips <nodes> because an
// 's' follows the name.
size_t FindElement(const std::string& text, const std::string& name, size_t from) {
    for (size_t at = text.find("<" + name, from); at != std::string::npos; at = text.find("<" + name, at + 1)) {
        if (StartsElement(text, at, name)) {
            return at;
        }
    }
    return std::string::npos;
}

// The geometry instances that a node holds itself, before its first child node.
void TakeNode(const std::string& text, size_t nodeStart, UnboundInstances& unbound) {
    const size_t tagEnd = text.find('>', nodeStart);
    if (tagEnd == std::string::npos) {
        return;
    }
    const std::string tag = text.substr(nodeStart, tagEnd - nodeStart);
    // A search that finds nothing gives npos, the largest size_t, so min passes over it and
    // text.size() is the upper bound.
    const size_t ownEnd = std::min({FindElement(text, "node", tagEnd), text.find("</node", tagEnd), text.size()});
    for (size_t at = FindElement(text, "instance_geometry", tagEnd); at < ownEnd;
         at = FindElement(text, "instance_geometry", at + 1)) {
        const size_t instanceTagEnd = text.find('>', at);
        if (instanceTagEnd == std::string::npos) {
            return;
        }
        const std::string instanceTag = text.substr(at, instanceTagEnd - at + 1);
        const bool empty = instanceTag.size() >= 2 && instanceTag[instanceTag.size() - 2] == '/';
        // An empty instance ends with its own tag, so that the material of a later instance is not
        // taken for its own.
        const size_t instanceEnd = empty ? instanceTagEnd : std::min(text.find("</instance_geometry", at), ownEnd);
        const bool bound = !empty && text.substr(at, instanceEnd - at).find("<instance_material") != std::string::npos;
        const std::string geometry = AttributeOf(instanceTag, "url");
        if (!bound && !geometry.empty() && geometry[0] == '#') {
            // Both are entered because the caller looks up a single node name and need not know
            // which of the two it came from.
            for (const std::string& node : {AttributeOf(tag, "name"), AttributeOf(tag, "id")}) {
                unbound.emplace(node, geometry.substr(1));
            }
        }
    }
}

}  // namespace

UnboundInstances FindInstancesWithoutMaterial(const std::string& text) {
    UnboundInstances unbound;
    // Resuming one character on, not after the closing tag, gives nested nodes their own visit.
    for (size_t at = FindElement(text, "node", 0); at != std::string::npos; at = FindElement(text, "node", at + 1)) {
        TakeNode(text, at, unbound);
    }
    return unbound;
}

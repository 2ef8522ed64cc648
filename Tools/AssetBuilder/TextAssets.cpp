#include "TextAssets.h"

#include "TextLines.h"

#include "Graphics/DataFormats.h"

namespace {

bool FindRenderState(const std::string& name, uint8_t& mask) {
    for (const RenderStateName& state : RenderStateNames) {
        if (name == state.name) {
            mask = state.mask;
            return true;
        }
    }
    return false;
}

std::string ListRenderStateNames() {
    std::string list;
    for (const RenderStateName& state : RenderStateNames) {
        list += list.empty() ? "" : ", ";
        list += state.name;
    }
    return list;
}

// A line "keyword value" whose keyword may appear once.
bool TakeSinglePath(const TextLine& line, const std::string& path, std::string& target, std::string& error) {
    if (!target.empty()) {
        error = DescribeLineProblem(path, line.number, "'" + line.words[0] + "' is given a second time");
        return false;
    }
    if (line.words.size() != 2) {
        error = DescribeLineProblem(path, line.number, "'" + line.words[0] + "' takes one path, without blanks");
        return false;
    }
    target = line.words[1];
    return true;
}

bool TakeRenderStates(const TextLine& line, const std::string& path, bool& seen, uint8_t& states,
                      std::string& error) {
    if (seen) {
        error = DescribeLineProblem(path, line.number, "'states' is given a second time");
        return false;
    }
    seen = true;
    for (size_t i = 1; i < line.words.size(); ++i) {
        uint8_t mask = 0;
        if (!FindRenderState(line.words[i], mask)) {
            error = DescribeLineProblem(path, line.number,
                                        "unknown render state '" + line.words[i] + "' (known: " +
                                            ListRenderStateNames() + ")");
            return false;
        }
        if (states & mask) {
            error = DescribeLineProblem(path, line.number, "render state '" + line.words[i] + "' is named twice");
            return false;
        }
        states = static_cast<uint8_t>(states | mask);
    }
    return true;
}

bool TakeUniform(const TextLine& line, const std::string& path, MaterialSource& material, std::string& error) {
    if (line.words.size() < 3 || line.words.size() > 2 + MaterialUniformMaxValueCount) {
        error = DescribeLineProblem(path, line.number, "'uniform' takes a name and one to four values");
        return false;
    }
    if (material.uniforms.size() == MaterialMaxUniformCount) {
        error = DescribeLineProblem(path, line.number, "a material holds at most 255 uniforms");
        return false;
    }
    for (const MaterialUniformSource& earlier : material.uniforms) {
        if (earlier.name == line.words[1]) {
            error = DescribeLineProblem(path, line.number,
                                        "uniform '" + earlier.name + "' is given a second time (first on line " +
                                            std::to_string(earlier.line) + ")");
            return false;
        }
    }
    MaterialUniformSource uniform;
    uniform.name = line.words[1];
    uniform.line = line.number;
    uniform.valueCount = static_cast<uint8_t>(line.words.size() - 2);
    for (size_t i = 0; i < uniform.valueCount; ++i) {
        if (!ParseFloat(line.words[2 + i], uniform.values[i])) {
            error = DescribeLineProblem(path, line.number, "'" + line.words[2 + i] + "' is not a number");
            return false;
        }
    }
    material.uniforms.push_back(uniform);
    return true;
}

bool RequireKeyword(bool present, const std::string& path, const char* keyword, std::string& error) {
    if (!present) {
        error = path + ": the '" + keyword + "' line is missing";
    }
    return present;
}

}  // namespace

bool ParseEffectSource(const std::string& text, const std::string& path, EffectSource& effect, std::string& error) {
    effect = EffectSource();
    bool statesSeen = false;
    if (!CheckTextEncoding(text, path, error)) {
        return false;
    }
    for (const TextLine& line : SplitIntoLines(text)) {
        const std::string& keyword = line.words[0];
        bool taken = false;
        if (keyword == "vertex") {
            taken = TakeSinglePath(line, path, effect.vertexShaderPath, error);
            effect.vertexLine = line.number;
        } else if (keyword == "fragment") {
            taken = TakeSinglePath(line, path, effect.fragmentShaderPath, error);
            effect.fragmentLine = line.number;
        } else if (keyword == "states") {
            taken = TakeRenderStates(line, path, statesSeen, effect.renderStates, error);
        } else {
            error = DescribeLineProblem(path, line.number,
                                        "unknown keyword '" + keyword + "' (an effect has vertex, fragment and states)");
        }
        if (!taken) {
            return false;
        }
    }
    return RequireKeyword(!effect.vertexShaderPath.empty(), path, "vertex", error) &&
           RequireKeyword(!effect.fragmentShaderPath.empty(), path, "fragment", error) &&
           RequireKeyword(statesSeen, path, "states", error);
}

bool ParseMaterialSource(const std::string& text, const std::string& path, MaterialSource& material,
                         std::string& error) {
    material = MaterialSource();
    if (!CheckTextEncoding(text, path, error)) {
        return false;
    }
    for (const TextLine& line : SplitIntoLines(text)) {
        const std::string& keyword = line.words[0];
        bool taken = false;
        if (keyword == "effect") {
            taken = TakeSinglePath(line, path, material.effectPath, error);
            material.effectLine = line.number;
        } else if (keyword == "uniform") {
            taken = TakeUniform(line, path, material, error);
        } else {
            error = DescribeLineProblem(path, line.number,
                                        "unknown keyword '" + keyword + "' (a material has effect and uniform)");
        }
        if (!taken) {
            return false;
        }
    }
    return RequireKeyword(!material.effectPath.empty(), path, "effect", error);
}

ByteBlock EncodeEffect(const EffectSource& effect) {
    ByteWriter writer;
    writer.WriteText(effect.vertexShaderPath);
    writer.WriteText(effect.fragmentShaderPath);
    writer.WriteUnsigned8(effect.renderStates);
    return writer.GetBytes();
}

ByteBlock EncodeMaterial(const MaterialSource& material) {
    ByteWriter writer;
    writer.WriteText(material.effectPath);
    writer.WriteUnsigned8(static_cast<uint8_t>(material.uniforms.size()));
    for (const MaterialUniformSource& uniform : material.uniforms) {
        for (float value : uniform.values) {
            writer.WriteFloat32(value);
        }
        writer.WriteSigned32(-1);  // the location: the game looks it up by name
        writer.WriteUnsigned8(0);
        writer.WriteUnsigned8(uniform.valueCount);
        writer.WriteUnsigned8(0);
        writer.WriteUnsigned8(0);
    }
    for (const MaterialUniformSource& uniform : material.uniforms) {
        writer.WriteText(uniform.name);
    }
    return writer.GetBytes();
}

EffectSource DecodeEffectImage(const uint8_t* image) {
    EffectSource effect;
    const char* text = reinterpret_cast<const char*>(image);
    effect.vertexShaderPath = text;
    text += effect.vertexShaderPath.size() + 1;
    effect.fragmentShaderPath = text;
    effect.renderStates = static_cast<uint8_t>(text[effect.fragmentShaderPath.size() + 1]);
    return effect;
}

MaterialSource DecodeMaterialImage(const uint8_t* image) {
    MaterialSource material;
    material.effectPath = reinterpret_cast<const char*>(image);
    const uint8_t* count = image + material.effectPath.size() + 1;
    const uint8_t* record = count + 1;
    const char* name = reinterpret_cast<const char*>(record + MaterialUniformRecordSize * *count);
    for (unsigned i = 0; i < *count; ++i, record += MaterialUniformRecordSize) {
        MaterialUniformSource uniform;
        for (size_t value = 0; value < MaterialUniformMaxValueCount; ++value) {
            uniform.values[value] = ReadLittleEndianFloat32(record + MaterialUniformValuesOffset + Float32Size * value);
        }
        uniform.valueCount = record[MaterialUniformValueCountOffset];
        uniform.name = name;
        name += uniform.name.size() + 1;
        material.uniforms.push_back(uniform);
    }
    return material;
}

std::string NameRenderStates(uint8_t renderStates) {
    std::string names;
    for (const RenderStateName& state : RenderStateNames) {
        if (renderStates & state.mask) {
            names += names.empty() ? "" : " ";
            names += state.name;
        }
    }
    return names.empty() ? "none" : names;
}

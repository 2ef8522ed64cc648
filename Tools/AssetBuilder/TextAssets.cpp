/*
 * Turns effect and material sources into structs, structs into binary images, and images back into
 * structs. The two parsers check the text's encoding, hand each line to the Take helper for its
 * keyword, and ask for missing keywords only after the last line. The first problem ends the work:
 * whichever helper finds it fills `error` and returns false, and its callers pass that up. Parsing
 * does not judge where a path leads; the two path checks do so separately, using the line numbers
 * that the parsers recorded. Encoding relies on limits that parsing enforced, such as the number
 * of uniforms.
 */
#include "TextAssets.h"

#include "ConfinedFileSystem.h"
#include "TextLines.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

namespace {

// Matches the whole name, case included. `mask` is written only on a match, so the result has to
// be looked at first.
bool FindRenderState(const std::string& name, RenderStateFlags& mask) {
    for (const RenderStateName& state : RenderStateNames) {
        if (name == state.name) {
            mask = state.mask;
            return true;
        }
    }
    return false;
}

// Built from the same table that FindRenderState searches, so the names offered in a problem stay
// in step with the names accepted.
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
    // An empty target stands for "not given yet". That works because the line splitter yields no
    // empty words, so a path once taken is not empty.
    if (!target.empty()) {
        error = DescribeLineProblem(path, line.number, "'" + line.words[0] + "' is given a second time");
        return false;
    }
    // The keyword and its path make two words. A path with a blank in it, as in "vertex my
    // shader.glsl", arrives as three and is refused rather than cut short.
    if (line.words.size() != 2) {
        error = DescribeLineProblem(path, line.number, "'" + line.words[0] + "' takes one path, without blanks");
        return false;
    }
    target = line.words[1];
    return true;
}

// `seen` is kept apart from `states` because a bare "states" line is valid and leaves the mask 0,
// which would otherwise look the same as no line at all.
bool TakeRenderStates(const TextLine& line, const std::string& path, bool& seen, RenderStateFlags& states,
                      std::string& error) {
    if (seen) {
        error = DescribeLineProblem(path, line.number, "'states' is given a second time");
        return false;
    }
    seen = true;
    for (size_t i = 1; i < line.words.size(); ++i) {
        RenderStateFlags mask = 0;
        if (!FindRenderState(line.words[i], mask)) {
            error = DescribeLineProblem(path, line.number,
                                        "unknown render state '" + line.words[i] + "' (known: " +
                                            ListRenderStateNames() + ")");
            return false;
        }
        // Compares bits, not words, so any overlap with the states gathered so far is refused.
        if (states & mask) {
            error = DescribeLineProblem(path, line.number, "render state '" + line.words[i] + "' is named twice");
            return false;
        }
        states = static_cast<RenderStateFlags>(states | mask);
    }
    return true;
}

bool TakeUniform(const TextLine& line, const std::string& path, MaterialSource& material, std::string& error) {
    // The count includes the keyword and the name: "uniform g_Color 1 0 0 1" has six words and
    // four values. The upper bound also keeps the writes to `uniform.values` below inside the
    // array.
    if (line.words.size() < 3 || line.words.size() > 2 + MaterialUniformMaxValueCount) {
        error = DescribeLineProblem(path, line.number, "'uniform' takes a name and one to four values");
        return false;
    }
    // EncodeMaterial stores the number of uniforms in one byte, so this limit must not grow
    // without a change to the file format.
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
    // Reached only once all the values have parsed, so a refused line adds nothing to the
    // material.
    material.uniforms.push_back(uniform);
    return true;
}

// The problem names the file alone, since an absent line has no number. Callers chain these calls
// with &&, so the first missing keyword is the one reported.
bool RequireKeyword(bool present, const std::string& path, const char* keyword, std::string& error) {
    if (!present) {
        error = path + ": the '" + keyword + "' line is missing";
    }
    return present;
}

// The game's walk of a binary image; a malformed one gives the game's report in `error`.
template <typename View>
bool WalkImage(std::string (*walk)(const uint8_t*, size_t, View&), const std::string& path, const ByteBlock& image,
               View& view, std::string& error) {
    // An empty text from the walk means success; anything else is the problem found.
    const std::string problem = walk(image.data(), image.size(), view);
    if (!problem.empty()) {
        error = DescribeMalformedFile(path.c_str(), problem);
    }
    return problem.empty();
}

bool CheckGamePath(const std::string& reference, const char* what, int line, const std::string& gameDirectory,
                   const std::string& path, std::string& error) {
    const std::filesystem::path named(reference);
    // A root name or a root directory is enough, so on Windows "C:data/x" is refused as well as
    // "/data/x". This has to come before the join below, where a rooted right-hand side can
    // replace the folder altogether.
    if (named.has_root_path()) {
        error = DescribeLineProblem(
            path, line,
            std::string("the ") + what + " " + reference + " is not a path from the game's folder, as data/... is");
        return false;
    }
    // An empty directory means the current one; "." also gives the problem below a folder to name.
    const std::string folder = gameDirectory.empty() ? "." : gameDirectory;
    // Joined first, so that ".." is judged from the game's folder: with the folder "game",
    // "data/../a.glsl" stays inside and "../a.glsl" does not.
    if (!IsInsideFolder((std::filesystem::path(folder) / named).generic_string(), folder)) {
        error = DescribeLineProblem(
            path, line, std::string("the ") + what + " " + reference + " lies outside the game's folder " + folder);
        return false;
    }
    return true;
}

}  // namespace

bool CheckEffectPaths(const EffectSource& effect, const std::string& gameDirectory, const std::string& path,
                      std::string& error) {
    return CheckGamePath(effect.vertexShaderPath, "vertex shader", effect.vertexLine, gameDirectory, path, error) &&
           CheckGamePath(effect.fragmentShaderPath, "fragment shader", effect.fragmentLine, gameDirectory, path, error);
}

bool CheckMaterialPaths(const MaterialSource& material, const std::string& gameDirectory, const std::string& path,
                        std::string& error) {
    return CheckGamePath(material.effectPath, "effect", material.effectLine, gameDirectory, path, error);
}

bool ParseEffectSource(const std::string& text, const std::string& path, EffectSource& effect, std::string& error) {
    // Starts afresh, or paths left from an earlier parse would count as given a second time. After
    // a failure `effect` holds whatever was read before the problem.
    effect = EffectSource();
    bool statesSeen = false;
    if (!CheckTextEncoding(text, path, error)) {
        return false;
    }
    for (const TextLine& line : SplitIntoLines(text)) {
        // The first word exists, as blank and comment-only lines are dropped by the splitter.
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
    // Asked only now because the keywords may come in any order.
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
    // Uniforms are optional: a material with nothing but its effect line passes.
    return RequireKeyword(!material.effectPath.empty(), path, "effect", error);
}

// The two paths and then one byte of state bits. DecodeEffectImage has to get the same fields
// back, so a change of order or width here needs one in the walk as well.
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
    // The cast loses nothing for a parsed material, because TakeUniform stops at the limit. A
    // material filled in by other code must keep to it too.
    writer.WriteUnsigned8(static_cast<uint8_t>(material.uniforms.size()));
    for (const MaterialUniformSource& uniform : material.uniforms) {
        MaterialUniformValues values;
        // Copies the whole array, unused slots included; those still hold the zeros they were
        // initialised with, so equal sources give equal records.
        std::copy(std::begin(uniform.values), std::end(uniform.values), values.values);
        values.valueCount = uniform.valueCount;
        uint8_t record[MaterialUniformRecordSize];
        WriteMaterialUniformRecord(values, record);
        writer.WriteBytes(record, sizeof record);
    }
    // Names follow in a second pass, after all the records, so the two are paired by position
    // alone: the third name belongs to the third record. Both loops must keep the same order.
    for (const MaterialUniformSource& uniform : material.uniforms) {
        writer.WriteText(uniform.name);
    }
    return writer.GetBytes();
}

bool DecodeEffectImage(const std::string& path, const ByteBlock& image, EffectSource& effect, std::string& error) {
    EffectImageView view;
    if (!WalkImage(ViewEffectImage, path, image, view, error)) {
        return false;
    }
    // Reset only after the walk has succeeded, so a malformed image leaves the caller's effect as
    // it was.
    effect = EffectSource();
    effect.vertexShaderPath = view.vertexShaderPath;
    effect.fragmentShaderPath = view.fragmentShaderPath;
    effect.renderStates = view.renderStates;
    return true;
}

bool DecodeMaterialImage(const std::string& path, const ByteBlock& image, MaterialSource& material,
                         std::string& error) {
    MaterialImageView view;
    if (!WalkImage(ViewMaterialImage, path, image, view, error)) {
        return false;
    }
    material = MaterialSource();
    material.effectPath = view.effectPath;
    const char* name = view.firstUniformName;
    // Records are reached by index but names only one after another, so `name` must advance once
    // for each step of `i`, or the values would go to the wrong uniforms.
    for (unsigned i = 0; i < view.uniformCount; ++i, name = TextAfter(name)) {
        const MaterialUniformValues values = ReadMaterialUniformRecord(view, i);
        MaterialUniformSource uniform;
        std::copy(std::begin(values.values), std::end(values.values), uniform.values);
        uniform.valueCount = values.valueCount;
        uniform.name = name;
        material.uniforms.push_back(uniform);
    }
    return true;
}

// Names come out in table order, whatever order the source had. A bit without a table entry is
// left out, so a mask of such bits alone also gives "none".
std::string NameRenderStates(RenderStateFlags renderStates) {
    std::string names;
    for (const RenderStateName& state : RenderStateNames) {
        if (renderStates & state.mask) {
            names += names.empty() ? "" : " ";
            names += state.name;
        }
    }
    return names.empty() ? "none" : names;
}

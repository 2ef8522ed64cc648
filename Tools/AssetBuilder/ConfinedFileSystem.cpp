/*
 * Confines what assimp can open to the model's folder, and holds the texture references of the
 * finished scene to the same test. Paths are resolved first and then compared by components. Open
 * hands out either a stream over bytes already in memory or one over a file on disk, and Close
 * deletes it. Since assimp sees just a null stream on refusal, the first reason is kept for the
 * caller to fetch.
 */
#include "ConfinedFileSystem.h"

#include "MessageText.h"
#include "Files.h"

#include <assimp/IOStream.hpp>
#include <assimp/material.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fs = std::filesystem;

namespace {

// Links and ".." resolved as far as the path exists, the rest taken as written.
fs::path Resolve(const fs::path& path) {
    // The error_code overloads report failure without throwing. A failed weakly_canonical returns
    // an empty path, and the absolute path with its dots removed by text alone is used instead.
    std::error_code ignored;
    const fs::path resolved = fs::weakly_canonical(path.empty() ? fs::path(".") : path, ignored);
    return resolved.empty() ? fs::absolute(path, ignored).lexically_normal() : resolved;
}

// A file opened for reading; assimp owns it from Open to Close.
class ReadOnlyStream : public Assimp::IOStream {
public:
    ReadOnlyStream(std::FILE* file, size_t size) : m_file(file), m_size(size) {}
    ~ReadOnlyStream() override { std::fclose(m_file); }
    ReadOnlyStream(const ReadOnlyStream&) = delete;
    ReadOnlyStream& operator=(const ReadOnlyStream&) = delete;

    size_t Read(void* buffer, size_t size, size_t count) override { return std::fread(buffer, size, count, m_file); }
    size_t Write(const void*, size_t, size_t) override { return 0; }
    aiReturn Seek(size_t offset, aiOrigin origin) override {
        const int whence = origin == aiOrigin_SET ? SEEK_SET : origin == aiOrigin_CUR ? SEEK_CUR : SEEK_END;
        // A negative offset arrives wrapped round in the unsigned size_t, and the cast to long
        // makes it negative again.
        return std::fseek(m_file, static_cast<long>(offset), whence) == 0 ? aiReturn_SUCCESS : aiReturn_FAILURE;
    }
    size_t Tell() const override { return static_cast<size_t>(std::ftell(m_file)); }
    // The size that was held to the limit when the file was opened.
    size_t FileSize() const override { return m_size; }
    void Flush() override {}

private:
    std::FILE* m_file;
    size_t m_size;
};

// A file already read whole, its bytes held by the caller.
class ByteStream : public Assimp::IOStream {
public:
    explicit ByteStream(const ByteBlock& bytes) : m_bytes(bytes) {}

    size_t Read(void* buffer, size_t size, size_t count) override {
        // Seek may have left the place past the end, where the plain subtraction would wrap to a
        // huge count.
        const size_t left = m_at < m_bytes.size() ? m_bytes.size() - m_at : 0;
        // Rounds down to whole items: with 10 bytes left, a request for 10 items of 4 bytes takes
        // 8 bytes and returns 2. The test for size 0 avoids dividing by zero.
        const size_t taken = size == 0 ? 0 : std::min(left, size * count) / size * size;
        if (taken > 0) {
            std::memcpy(buffer, m_bytes.data() + m_at, taken);
        }
        m_at += taken;
        return size == 0 ? 0 : taken / size;
    }
    size_t Write(const void*, size_t, size_t) override { return 0; }
    // As fseek: an offset from the current place or the end may be negative, and a place
    // past the end is allowed (reading there gives nothing).
    aiReturn Seek(size_t offset, aiOrigin origin) override {
        const size_t base = origin == aiOrigin_SET ? 0 : origin == aiOrigin_CUR ? m_at : m_bytes.size();
        // In a block of 100 bytes, -4 from the end gives 96, while -101 gives -1 and fails with
        // the place unchanged.
        const long long place = static_cast<long long>(base) + static_cast<long>(offset);
        if (place < 0) {
            return aiReturn_FAILURE;
        }
        m_at = static_cast<size_t>(place);
        return aiReturn_SUCCESS;
    }
    size_t Tell() const override { return m_at; }
    size_t FileSize() const override { return m_bytes.size(); }
    void Flush() override {}

private:
    // A reference, not a copy: the block must outlive the stream and stay unmodified.
    const ByteBlock& m_bytes;
    size_t m_at = 0;
};

}  // namespace

bool IsInsideFolder(const std::string& path, const std::string& folder) {
    const fs::path relative = Resolve(path).lexically_relative(Resolve(folder));
    // For the folder /a/b, /a/b/c.png gives "c.png" and is inside, while /a/bc/d.png gives
    // "../bc/d.png" and is not. The folder itself gives ".", which does not count as inside, and
    // an empty result means that no relative path exists.
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

std::string NameFolder(const std::string& folder) {
    return "the folder " + (folder.empty() ? std::string(".") : folder);
}

bool CheckTextureReferences(const std::string& modelPath, const aiScene& scene, std::string& error) {
    const std::string folder = fs::path(modelPath).parent_path().generic_string();
    for (unsigned m = 0; m < scene.mNumMaterials; ++m) {
        const aiMaterial& material = *scene.mMaterials[m];
        // Goes through every texture type, not just the ones the builder uses, so a reference in
        // any slot can refuse the model.
        for (int type = aiTextureType_NONE; type <= AI_TEXTURE_TYPE_MAX; ++type) {
            for (unsigned i = 0; i < material.GetTextureCount(static_cast<aiTextureType>(type)); ++i) {
                aiString name;
                material.GetTexture(static_cast<aiTextureType>(type), i, &name);
                std::string reference = name.C_Str();
                if (reference.empty() || reference[0] == '*' || reference.compare(0, 5, "data:") == 0) {
                    continue;
                }
                if (reference.compare(0, 7, "file://") == 0) {
                    reference.erase(0, 7);
                }
                const fs::path path = fs::path(reference).is_absolute() ? fs::path(reference) : fs::path(folder) / reference;
                if (!IsInsideFolder(path.generic_string(), folder)) {
                    error = modelPath + ": its material '" + ShowName(material.GetName().C_Str()) + "' refers to " +
                            ShowName(name.C_Str()) + ", which lies outside " + NameFolder(folder);
                    return false;
                }
            }
        }
    }
    return true;
}

ConfinedFileSystem::ConfinedFileSystem(const std::string& modelPath, const ByteBlock* modelBytes)
    : m_modelPath(modelPath), m_modelBytes(modelBytes), m_folder(fs::path(modelPath).parent_path().generic_string()) {}

bool ConfinedFileSystem::Allows(const char* path) const {
    if (IsInsideFolder(path, m_folder)) {
        return true;
    }
    // Keeps the first refusal, as later ones may just follow from it.
    if (m_refusal.empty()) {
        m_refusal = m_modelPath + ": it refers to " + ShowName(path) + ", which lies outside " + NameFolder(m_folder);
    }
    return false;
}

bool ConfinedFileSystem::Exists(const char* path) const {
    std::error_code ignored;
    return Allows(path) && fs::exists(path, ignored);
}

char ConfinedFileSystem::getOsSeparator() const {
    return '/';
}

Assimp::IOStream* ConfinedFileSystem::Open(const char* path, const char* mode) {
    const std::string modeText = mode ? mode : "rb";
    std::error_code ignored;
    // A file that is not there is no refusal: readers look for optional files, and say
    // themselves when a file they need is missing.
    if (modeText.find_first_of("wa+") != std::string::npos || !Allows(path) || !fs::exists(path, ignored)) {
        return nullptr;
    }
    // The paths are compared as text, so the model's file under another spelling is read from
    // disk.
    if (m_modelBytes && path == m_modelPath) {
        return new ByteStream(*m_modelBytes);
    }
    uint64_t size = 0;
    std::string problem;
    std::FILE* file = nullptr;
    // The check comes before fopen because opening a FIFO for reading can block until something
    // writes to it.
    if (CheckReadableFile(path, size, problem)) {
        file = std::fopen(path, "rb");
        if (!file) {
            problem = std::string(path) + ": cannot open the file: " + std::strerror(errno);
        }
    }
    if (!file) {
        if (m_refusal.empty()) {
            // A problem with the model's own file is reported as it stands; for another file the
            // model is named first, to show where the reference came from.
            m_refusal = path == m_modelPath ? problem : m_modelPath + ": it refers to " + problem;
        }
        return nullptr;
    }
    return new ReadOnlyStream(file, static_cast<size_t>(size));
}

// The virtual destructor of IOStream makes this right for both kinds of stream, and closes the
// FILE of one read from disk.
void ConfinedFileSystem::Close(Assimp::IOStream* stream) {
    delete stream;
}

const std::string& ConfinedFileSystem::GetRefusal() const {
    return m_refusal;
}

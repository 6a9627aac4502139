/*
 * Reads and writes whole files through C stdio, turning failures into an InputError that names the
 * path. The byte and text functions share one template for each direction, and a unique_ptr closes
 * the handle when an error is thrown midway.
 */
#include "tools/veka5-res/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tools/veka5-res/input_error.h"

namespace veka5res {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void fail(const std::filesystem::path& path, const char* what, int error) {
    throw InputError(shown(path) + ": " + what + ": " + std::strerror(error));
}

template <typename Bytes> Bytes readAll(const std::filesystem::path& path, uint64_t limit) {
    std::error_code code;
    // On Linux fopen can open a folder for reading and only the later read fails, so folders are
    // refused here with a clear message.
    if (std::filesystem::is_directory(path, code))
        throw InputError(shown(path) + ": is a folder, not a file");
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) fail(path, "cannot open", errno);
    Bytes bytes;
    // The size serves to refuse a large file early and to reserve memory; where it cannot be had,
    // the loop below still enforces the limit.
    const uintmax_t size = std::filesystem::file_size(path, code);
    if (!code) {
        if (size > limit)
            throw InputError(shown(path) + ": " + std::to_string(size) + " bytes, more than the " +
                             std::to_string(limit) + " allowed");
        bytes.reserve(size);
    }
    char chunk[65536];
    for (;;) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (bytes.size() > limit)
            throw InputError(shown(path) + ": more than the " + std::to_string(limit) + " bytes allowed");
        // A short read means end of file or an error; ferror below tells them apart.
        if (got < sizeof chunk) break;
    }
    if (std::ferror(file.get())) fail(path, "cannot read", errno);
    return bytes;
}

template <typename Bytes> void writeAll(const std::filesystem::path& path, const Bytes& bytes) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) fail(path, "cannot write", errno);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // Kept for a failed fwrite, as later calls may change errno.
    const int error = errno;
    // Buffered bytes may reach the file only at fclose, so its result counts as well. release()
    // stops the unique_ptr from closing the handle a second time.
    if (!written || std::fclose(file.release()) != 0) {
        std::remove(path.c_str()); // no half-written image left behind
        fail(path, "cannot write", written ? errno : error);
    }
}

} // namespace

std::string shown(const std::filesystem::path& path) {
    return path.lexically_normal().string();
}

std::vector<uint8_t> readFileBytes(const std::filesystem::path& path, uint64_t limit) {
    return readAll<std::vector<uint8_t>>(path, limit);
}

std::string readFileText(const std::filesystem::path& path, uint64_t limit) {
    return readAll<std::string>(path, limit);
}

void writeFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    writeAll(path, bytes);
}

void writeFileText(const std::filesystem::path& path, const std::string& text) {
    writeAll(path, text);
}

std::string fileLine(const std::string& file, long line) {
    return file + ":" + std::to_string(line);
}

} // namespace veka5res

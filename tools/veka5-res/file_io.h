// Whole files in and out, with the one-line errors the tool reports.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace veka5res {

// The path as messages show it.
std::string shown(const std::filesystem::path& path);

// The file's bytes; refuses folders and files larger than `limit` bytes.
std::vector<uint8_t> readFileBytes(const std::filesystem::path& path, uint64_t limit = UINT64_MAX);
std::string readFileText(const std::filesystem::path& path, uint64_t limit = UINT64_MAX);

void writeFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
void writeFileText(const std::filesystem::path& path, const std::string& text);

} // namespace veka5res

// Whole host files for tests that lay out a medium or check what a program wrote.
#pragma once

#include <filesystem>
#include <string>

namespace zenlo::testing {

// The file's bytes; empty when it cannot be read.
std::string HostBytes(const std::filesystem::path& path);

// Writes `bytes` to `path`, making its folders.
void PutHostFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace zenlo::testing

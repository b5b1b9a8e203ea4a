/*
 * Claims a new directory on construction and deletes its tree on destruction. Named reads and
 * writes join the name to that root and use the static helpers, which throw when a file cannot be
 * opened. Parent directories are not created.
 */
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace hg::testing {

TempDir::TempDir() {
  std::random_device seed;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto candidate = std::filesystem::temp_directory_path() /
                           ("hg-test-" + std::to_string(seed()) + std::to_string(attempt));
    // False means a directory of that name already exists, so the loop tries another name instead
    // of sharing it.
    if (std::filesystem::create_directory(candidate)) {
      root_ = candidate;
      return;
    }
  }
  throw std::runtime_error("no temporary directory");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // With an error_code, a failed removal does not throw out of the destructor.
  std::filesystem::remove_all(root_, ignored);
}

std::string TempDir::path() const {
  return root_.string() + static_cast<char>(std::filesystem::path::preferred_separator);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const { WriteFile(root_ / name, bytes); }

std::string TempDir::Read(const std::string& name) const { return ReadFile(root_ / name); }

void TempDir::WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string TempDir::ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  // An empty file sets failbit on bytes, yet str() still returns an empty string.
  bytes << in.rdbuf();
  return bytes.str();
}

bool TempDir::Exists(const std::string& name) const { return std::filesystem::exists(root_ / name); }

std::vector<std::string> TempDir::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(root_)) {
    names.push_back(entry.path().filename().string());
  }
  // Iteration order is unspecified, so sorting gives tests a stable list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace hg::testing

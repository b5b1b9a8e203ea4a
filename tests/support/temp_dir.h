// A fresh directory under the system's temporary directory for one test, removed with
// everything in it when the test ends, and small helpers to put files in it and read them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hg::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory with its trailing separator, as the programs build paths.
  std::string path() const;
  std::string operator/(const std::string& name) const { return path() + name; }

  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // Names of the directory's entries, sorted.
  std::vector<std::string> Names() const;

  // The same for a file anywhere.
  static void WriteFile(const std::filesystem::path& path, const std::string& bytes);
  static std::string ReadFile(const std::filesystem::path& path);

 private:
  std::filesystem::path root_;
};

}  // namespace hg::testing

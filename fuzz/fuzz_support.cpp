/*
 * Gives the fuzz targets scratch files, ways to read them back and a file system that skips
 * syncing. The directory and the file system are made on first use and kept until the process
 * ends, so writing a name again replaces the earlier file. ReadLines goes through the programs'
 * own reader, the other helpers through plain binary streams.
 */
#include "fuzz/fuzz_support.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/file_work.h"
#include "common/files.h"
#include "common/platform.h"
#include "common/text_file.h"
#include "tests/support/test_files.h"

namespace hg::fuzz {

const std::string& ScratchDirectory() {
  static const std::string directory = [] {
    // Memory-backed where the machine has it: the renames then cost nothing.
    char in_memory[] = "/dev/shm/hg-fuzz-XXXXXX";
    char on_disk[] = "/tmp/hg-fuzz-XXXXXX";
    // mkdtemp writes the name it made over the X's, hence the writable arrays. Null means failure,
    // and then /tmp is tried.
    const char* made = mkdtemp(in_memory);
    if (made == nullptr) made = mkdtemp(on_disk);
    Check(made != nullptr, "a scratch directory can be made");
    // The exit handler must be a plain function and can capture nothing, so it reaches the path
    // through this static. Built before the handler is registered, the string is destroyed after
    // it runs.
    static const std::string root = made;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(root, ignored);
    });
    return root + "/";
  }();
  return directory;
}

std::string WriteScratch(const std::string& name, const std::string& bytes) {
  const std::string path = ScratchDirectory() + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Check(static_cast<bool>(out), "the scratch file can be written");
  return path;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> ReadLines(const std::string& path) {
  FileWork work(RealFileSystem());
  TextReader in = test::ReadFile(work.files(), path);
  std::vector<std::string> lines;
  while (!AtEnd(in)) lines.push_back(ReadLine(in));
  in.Close();
  return lines;
}

LineEndForms BothLineEnds(const std::string& bytes) {
  LineEndForms forms;
  for (char c : bytes) {
    // A CR goes even when no LF follows: "a\r\nb\rc" becomes "a\nbc" and "a\r\nbc".
    if (c == '\r') continue;
    if (c == '\n') forms.crlf += '\r';
    forms.lf += c;
    forms.crlf += c;
  }
  return forms;
}

namespace {

// Forcing every scratch file to the disk would only slow the fuzzing down.
class UnsyncedFileSystem : public FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;
  IoStatus Sync(FileHandle) override { return {}; }
};

}  // namespace

FileSystem& RealFileSystem() {
  static const std::unique_ptr<FileSystem> real = platform::MakeRealFileSystem();
  // Statics are destroyed in reverse order, so the wrapped file system outlives its wrapper.
  static UnsyncedFileSystem unsynced(*real);
  return unsynced;
}

}  // namespace hg::fuzz

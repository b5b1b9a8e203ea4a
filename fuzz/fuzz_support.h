// What the fuzz targets share: a scratch directory for the file a target reads, and a check
// that stops the run with a message when a property does not hold.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/file_system.h"

namespace hg::fuzz {

// A directory of this process's own, made on first use.
const std::string& ScratchDirectory();

// Puts `bytes` into the scratch file `name` and returns its path.
std::string WriteScratch(const std::string& name, const std::string& bytes);

// The bytes of a file, as stored.
std::string ReadWhole(const std::string& path);

// The lines of a text file, read as the programs read them: while not AtEnd, ReadLine.
std::vector<std::string> ReadLines(const std::string& path);

// The bytes without their CRs, once as they are and once with a CR before each LF.
struct LineEndForms {
  std::string lf;
  std::string crlf;
};
LineEndForms BothLineEnds(const std::string& bytes);

// The real file system, except that it does not force writes to the disk.
FileSystem& RealFileSystem();

inline void Check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property does not hold: %s\n", property);
  std::abort();
}

}  // namespace hg::fuzz

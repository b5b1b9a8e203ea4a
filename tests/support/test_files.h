// The opens of a test's own file work, which is no program's step: each under messages of
// the test's own, so that a failure still tells the open from the use.
#pragma once

#include <string>

#include "common/failure.h"
#include "common/files.h"
#include "common/read_limits.h"
#include "common/text_file.h"

namespace hg::test {

inline constexpr Stage kTestOpen{"TEST OPEN"};
inline constexpr Stage kTestUse{"TEST USE"};

inline TextReader ReadFile(FileTable& files, const std::string& path, ReadLimits limits = {}) {
  return files.Read(path, limits, kTestOpen, kTestUse);
}

inline TextWriter ReplaceFile(FileTable& files, const std::string& path) {
  return files.Replace(path, kTestOpen, kTestUse);
}

inline ByteFile UpdateFile(FileTable& files, const std::string& path, UpdateUse use = UpdateUse::kReads) {
  return files.Update(path, kTestOpen, kTestUse, use);
}

// Replaces the file at `path` with the one line `line` and commits it.
inline void CommitLine(FileTable& files, const std::string& path, const std::string& line) {
  TextWriter out = ReplaceFile(files, path);
  WriteLine(out, {line});
  out.Commit();
}

// The text of the failure that `attempt` throws, the file it names and then its reason, or
// "no failure" when it throws none.
template <typename Attempt>
std::string ReasonOf(Attempt&& attempt) {
  try {
    attempt();
  } catch (const Failure& failure) {
    return failure.what();
  }
  return "no failure";
}

}  // namespace hg::test

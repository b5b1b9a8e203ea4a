// Runs a whole program in-process over a fresh RA directory with its Nth file operation
// failing, and reports what it printed, what it returned, which operations it attempted and
// which files it left. A sweep runs the program once cleanly to count its operations, then
// once for every N from 1 to that count.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/file_system.h"

namespace hg::test {

// File name to bytes.
using FileMap = std::map<std::string, std::string>;

// Stands for the run's own directory in a transcript, so that runs compare.
inline constexpr const char* kDirectoryMark = "<RA>";

struct FaultRun {
  int status = 0;
  std::string transcript;  // with the directory written as kDirectoryMark
  std::string errors;      // the lines for standard error, likewise
  // Each attempted operation as "<operation> <file name>"; writes to the temporary of a
  // replacement name the file being replaced, as in "write LIMITS.CTL", while the look for a
  // leftover temporary names it, as in "kind .LIMITS.CTL.hgtmp".
  std::vector<std::string> operations;
  FileMap files;  // the directory after the run
};

// The program under test: runs over `fs` in `directory` (ending in its separator) and
// returns the exit status, leaving what it printed in `transcript` and the lines for standard
// error in `errors`.
using Program = std::function<int(FileSystem& fs, const std::string& directory, std::string& transcript,
                                  std::string& errors)>;

// Runs `program` over a new directory holding `start`, failing operation `fail_at` (1-based;
// 0 fails nothing).
FaultRun RunWithFault(const FileMap& start, int fail_at, const Program& program);

// The operations with each one repeated in a row given once: a file read or written in
// pieces is one "read NAME" or "write NAME", however many pieces its size and the buffers
// give, so that a table of a run's steps holds whatever the buffering.
std::vector<std::string> WithoutRepeats(const std::vector<std::string>& operations);

// Whether the first `n` operations of `run` are those of `clean`: the run up to a failure at
// operation `n` is the clean run.
bool SameOperationsUpTo(const FaultRun& run, const FaultRun& clean, int n);

// 1-based position of the first of an operation in a run, or 0.
int PositionOf(const FaultRun& run, const std::string& operation);

// 1-based position of the last of an operation in a run, or 0.
int LastPositionOf(const FaultRun& run, const std::string& operation);

// Whether the clean run renamed or deleted a file after its last directory fsync before
// operation `fail_at` (1-based): a run that fails at that operation then fsyncs the
// directory once more at its end, else not at all.
bool ChangedSinceDirectorySync(const FaultRun& clean, int fail_at);

// How many times a run fsynced the directory after operation `fail_at`.
long DirectorySyncsAfter(const FaultRun& run, int fail_at);

// In a table of the messages that failing operations show: a failure that the program
// recovers from, completing as if nothing had failed.
inline constexpr const char* kCompletes = "";

// The line standard error shows when `operation` ("<operation> <file name>") fails with the
// fault the sweep injects: the program, the operation's file and the fault. A refused
// read-write open falls back to write-only, so that the read after it fails instead, with
// the reason the read-write open was refused for.
std::string ReasonLineOf(const std::string& program, const std::string& operation);

// How the files of a board are spelt: in capitals, or in lower case, which every program
// finds the same way.
enum class Spelling { kCapitals, kLowerCase };

// The files with their names spelt so.
FileMap SpeltAs(const FileMap& files, Spelling spelling);

// What a test name adds for a board so spelt: nothing for capitals, "LowerCase" else.
std::string SuffixOf(Spelling spelling);

// The run with the file names of its operations and of its files in capitals.
FaultRun InCapitals(FaultRun run);

// A limits file of 3000 lines of 28 bytes, 84000 bytes: more than one read or write of a
// file's buffer.
std::string LargeLimitsFile();

}  // namespace hg::test

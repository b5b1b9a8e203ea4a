#include "common/text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/file_work.h"
#include "common/platform.h"
#include "tests/support/file_system_doubles.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace hg {
namespace {

using namespace std::string_literals;

class TextFileTest : public ::testing::Test {
 protected:
  TextReader Reader(const std::string& bytes) {
    dir_.Write("IN.TXT", bytes);
    return test::ReadFile(files_, dir_ / "IN.TXT");
  }
  std::vector<std::string> AllLines(const std::string& bytes) {
    TextReader file = Reader(bytes);
    std::vector<std::string> lines;
    while (!AtEnd(file)) lines.push_back(ReadLine(file));
    return lines;
  }
  // The lines as the walk hands them over, a buffer at a time.
  std::vector<std::string> WalkedLines(const std::string& bytes) {
    std::vector<std::string> lines;
    TextReader file = Reader(bytes);
    WalkLines(file, [&](std::string_view line) {
      lines.emplace_back(line);
      return true;
    });
    return lines;
  }
  // The data gives `lines` read one by one and walked a buffer at a time (as a large
  // LIMITS.OLD is read).
  void ExpectLines(const std::string& bytes, const std::vector<std::string>& lines) {
    EXPECT_EQ(AllLines(bytes), lines);
    EXPECT_EQ(WalkedLines(bytes), lines);
  }
  // The reason reading every line of the data within `limits` fails for, line by line and
  // walked alike; empty when every line is read.
  std::string RefusalWithin(const std::string& bytes, ReadLimits limits) {
    dir_.Write("IN.TXT", bytes);
    std::string refusals[2];
    for (std::string& refusal : refusals) {
      TextReader file = test::ReadFile(files_, dir_ / "IN.TXT", limits);
      try {
        if (&refusal == refusals) {
          while (!AtEnd(file)) ReadLine(file);
        } else {
          WalkLines(file, [](std::string_view) { return true; });
        }
      } catch (const Failure& failure) {
        refusal = failure.reason();
      }
    }
    EXPECT_EQ(refusals[0], refusals[1]) << "ReadLine and the walk refuse alike";
    return refusals[0];
  }
  // What is left in the stream, read byte by byte.
  static std::string Rest(TextReader& file) {
    std::string rest;
    for (int c = file.Peek(); c != TextReader::kEnd; c = file.Peek()) {
      rest += static_cast<char>(c);
      file.Advance();
    }
    return rest;
  }

  test::TempDir dir_;
  std::unique_ptr<FileSystem> fs_ = platform::MakeRealFileSystem();
  FileWork work_{*fs_};
  FileTable& files_ = work_.files();
};

// ReadInteger takes one field and its end.
TEST_F(TextFileTest, ReadIntegerField) {
  struct Case {
    std::string bytes;
    int value;
    std::string left;
  };
  const Case cases[] = {{" 1 \r\n 2 \r\n", 1, " 2 \r\n"}, {"-5 \r\n", -5, ""},
                        {"\r\n 7 \r\n", 0, " 7 \r\n"},    {"12,34\r\n", 12, "34\r\n"},
                        {"12 34\r\n", 12, "34\r\n"},      {"1\x00" "2\r\n"s, 12, ""},
                        {"  \r\n", 0, ""},                 {"5\r 6", 5, " 6"},
                        // LF line ends: a LF ends the field and is consumed like a CR LF.
                        {"1\n2\n", 1, "2\n"},              {"\n 7 \n", 0, " 7 \n"},
                        {"-5 \n", -5, ""},                  {"5\n\r\n6", 5, "\r\n6"},
                        {"5\r\x00\x00\n6"s, 5, "6"},        {"5\r\r\n", 5, "\r\n"}};
  for (const Case& c : cases) {
    TextReader file = Reader(c.bytes);
    EXPECT_EQ(ReadInteger(file), c.value) << c.bytes;
    EXPECT_EQ(Rest(file), c.left) << c.bytes;
  }
}

// ReadInteger reads mixed line ends as their values.
TEST_F(TextFileTest, ReadIntegerLineEnds) {
  TextReader file = Reader(" 1 \r\n 2 \n\n 3 \r\n4\n\x1a" "5\n");
  std::vector<int> values;
  for (int i = 0; i < 5; ++i) values.push_back(ReadInteger(file));
  EXPECT_EQ(values, (std::vector<int>{1, 2, 0, 3, 4}));
  EXPECT_TRUE(AtEnd(file));
  EXPECT_THROW(ReadInteger(file), Failure) << "nothing after the byte 26 is read";
}

// ReadInteger fails at the end and outside its range.
TEST_F(TextFileTest, ReadIntegerFailures) {
  for (const std::string& bytes : {"40000\r\n"s, ""s, "   "s, "\x1a" "5"s, "1.5%\r\n"s}) {
    TextReader file = Reader(bytes);
    EXPECT_THROW(ReadInteger(file), Failure) << bytes;
  }
}

// The line loop reads the lines as stored.
TEST_F(TextFileTest, LineLoop) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\r\n\r\n", {"a", ""}},
      {"a\r\n\x1a" "b\r\n", {"a"}},
      {" a,\"b\" \r\n", {" a,\"b\" "}},
      {"a\r\rb", {"a", "", "b"}},
      {"x\x00y\r\n"s, {"xy"}},
      {"\x1a", {}},
      // LF line ends, alone and mixed with CR LF.
      {"a\nb\n", {"a", "b"}},
      {"a\n\r\nb", {"a", "", "b"}},
      {"\n", {""}},
      {"a\r\nb\nc\r\n\nd", {"a", "b", "c", "", "d"}},
      {"a\n\rb\r\n", {"a", "", "b"}},
      {"a\n\x1a" "b\n", {"a"}},
      {"a\r\x00\x00\nb"s, {"a", "b"}},
      {"a\n\x00\nb"s, {"a", "", "b"}},
      // A NUL after the last line end still starts a line, though it holds nothing.
      {"a\r\n\x00"s, {"a", ""}},
      {"a\r\x00"s, {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    ExpectLines(c.bytes, c.lines);
  }
}

// ReadLine leaves what follows its line end.
TEST_F(TextFileTest, ReadLineStopsAtItsEnd) {
  struct Case {
    std::string bytes;
    std::string line;
    std::string left;
  };
  const Case cases[] = {{"a\r\nb\r\n", "a", "b\r\n"},
                        {"a\r\x00\x00\n\x00" "b"s, "a", "\x00" "b"s},
                        {"a\n\r\nb", "a", "\r\nb"},
                        {"a\x00" "b\r\r\n"s, "ab", "\r\n"},
                        {"a\r 7 \r\n", "a", " 7 \r\n"}};
  for (const Case& c : cases) {
    TextReader file = Reader(c.bytes);
    EXPECT_EQ(ReadLine(file), c.line) << c.bytes;
    EXPECT_EQ(Rest(file), c.left) << c.bytes;
  }
}

// ReadLine fails at the end, and a reader without limits has no length limit.
TEST_F(TextFileTest, ReadLineEndAndLength) {
  const std::string long_line(1 << 20, 'x');
  TextReader file = Reader(long_line + "\r\nz");
  EXPECT_EQ(ReadLine(file), long_line);
  EXPECT_EQ(ReadLine(file), "z");
  EXPECT_TRUE(AtEnd(file));
  EXPECT_THROW(ReadLine(file), Failure);
}

// A file over its size limit, or a line over its length limit (NULs not counted), is refused
// with a reason that names the limit; one just within is read.
TEST_F(TextFileTest, ReadWithinLimits) {
  struct Case {
    std::string name;
    std::string bytes;
    ReadLimits limits;
    std::string refusal;
  };
  const ReadLimits small{16, 4};
  const std::string longest(kLongestLine, 'x');
  const Case cases[] = {
      {"lines of the longest length", "abcd\r\nefgh", small, ""},
      {"a first line too long", "abcde\r\n", small, "line 1 is longer than 4 bytes"},
      {"a last line too long", "ab\r\nabcde", small, "line 2 is longer than 4 bytes"},
      {"NULs in a line", "ab\r\na\0b\0c\0d\r\n"s, small, ""},
      {"a file of NULs", std::string(16, '\0'), small, ""},
      {"one byte too many", "a\r\nb\r\nc\r\nd\r\ne\r\nfg", small, "17 bytes is more than 16 bytes"},
      {"a byte 26 early in a large file", "a\x1a" + std::string(15, 'b'), small,
       "17 bytes is more than 16 bytes"},
      {"a 40,000-byte line", "10 60\r\n" + std::string(40000, 'x'), kLimitsOldLimits,
       "line 2 is longer than 32767 bytes"},
      {"a line too long across read chunks", longest + "\r\n" + longest + "y", kLimitsOldLimits,
       "line 2 is longer than 32767 bytes"},
      {"the longest line padded with NULs", longest + std::string(70000, '\0') + "\r\n", kLimitsOldLimits, ""},
      {"a LIMITS.OLD of 4 MiB", std::string(4 * kMiB, '\n'), kLimitsOldLimits, ""},
      {"a LIMITS.OLD over 4 MiB", std::string(4 * kMiB + 1, '\n'), kLimitsOldLimits,
       "4194305 bytes is more than 4 MiB"},
      {"a control file over 64 KiB", std::string(100 * kKiB, ' '), kControlLimits,
       "102400 bytes is more than 64 KiB"},
  };
  for (const Case& c : cases) EXPECT_EQ(RefusalWithin(c.bytes, c.limits), c.refusal) << c.name;
}

// The size comes from the open file before anything is read: a sparse file of 3 GiB is
// refused without a read.
TEST_F(TextFileTest, SparseFileRefusedUnread) {
  dir_.Write("IN.TXT", "");
  std::filesystem::resize_file(dir_ / "IN.TXT", 3 * 1024 * kMiB);
  test::RecordingFileSystem recording(*fs_);
  FileWork work(recording);
  TextReader file = test::ReadFile(work.files(), dir_ / "IN.TXT", kLimitsOldLimits);
  try {
    AtEnd(file);
    ADD_FAILURE() << "read on";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.reason(), "3221225472 bytes is more than 4 MiB");
  }
  const std::string path = dir_ / "IN.TXT";
  EXPECT_EQ(recording.operations(), (std::vector<std::string>{"kind " + path, "open-read " + path, "size " + path}));
}

// A file that grows past its limit after its size was asked fails when the reads reach the
// limit, and no read goes further than a byte past it.
TEST_F(TextFileTest, GrowingFileStopsAtLimit) {
  // Grows the file by a line right after its size is first asked.
  class GrowingFile : public FileSystemWrapper {
   public:
    GrowingFile(FileSystem& target, std::filesystem::path path) : FileSystemWrapper(target), path_(path) {}
    uint64_t SizeOf(FileHandle handle) override {
      const uint64_t size = FileSystemWrapper::SizeOf(handle);
      if (!grown_) std::ofstream(path_, std::ios::binary | std::ios::app) << std::string(100, 'y') << "\r\n";
      grown_ = true;
      return size;
    }
    IoStatus Read(FileHandle handle, uint64_t offset, char* buffer, size_t size, size_t& got) override {
      farthest = std::max(farthest, offset + size);
      return FileSystemWrapper::Read(handle, offset, buffer, size, got);
    }
    uint64_t farthest = 0;

   private:
    std::filesystem::path path_;
    bool grown_ = false;
  };
  dir_.Write("IN.TXT", std::string(16, 'x'));
  GrowingFile growing(*fs_, dir_ / "IN.TXT");
  FileWork work(growing);
  TextReader file = test::ReadFile(work.files(), dir_ / "IN.TXT", {16, 64});
  try {
    WalkLines(file, [](std::string_view) { return true; });
    ADD_FAILURE() << "read on";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.reason(), "118 bytes is more than 16 bytes");
  }
  EXPECT_EQ(growing.farthest, 17u);
}

// Line ends and the end of the data across read chunks.
TEST_F(TextFileTest, EndsAcrossReadChunks) {
  // The file is read in chunks of 64 KiB: put line ends, NULs and a byte 26 on their edges,
  // and lines across them.
  const size_t chunk = 64 * 1024;
  const std::string first(chunk - 1, 'x');
  const std::string second(chunk - 2, 'y');
  const std::string across = std::string(chunk - 3, 'w') + "abcdef";
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {first + "\r\n" + second + "\0\x1a" "z\r\n"s, {first, second}},
      {first + "\n\r" + second, {first, "", second}},
      {first + "\r\0\n" "z"s, {first, "z"}},
      {first + "\r" + "\0\0\0\nz"s, {first, "z"}},
      {std::string(chunk, 'x') + "\0y\r\n"s, {std::string(chunk, 'x') + "y"}},
      {"a\r\n" + across + "\r\nb", {"a", across, "b"}},
      {"a\r\n" + across + std::string(2 * chunk, 'v'), {"a", across + std::string(2 * chunk, 'v')}},
      {first + "\n" + "\0"s, {first, ""}},
  };
  for (const Case& c : cases) ExpectLines(c.bytes, c.lines);
}

// WriteLine joins pieces and never breaks a line.
TEST_F(TextFileTest, WriteLinePieces) {
  TextWriter out = test::ReplaceFile(files_, dir_ / "OUT.TXT");
  WriteLine(out, {"No Change to Limits.ctl", " Using Range", int16_t{60}});
  WriteLine(out, {int16_t{1}});
  WriteLine(out, {int16_t{-3}});
  WriteLine(out, {});
  const std::string long_text(76, '9');
  WriteLine(out, {"FROM:", long_text});
  out.Commit();
  EXPECT_EQ(dir_.Read("OUT.TXT"),
            "No Change to Limits.ctl Using Range 60 \r\n 1 \r\n-3 \r\n\r\nFROM:" + long_text + "\r\n");
}

// Written lines read back.
TEST_F(TextFileTest, WrittenLines) {
  const std::vector<std::string> lines = {"", " 10 30 ", "a,\"b\"", std::string(70000, 'k'), "\tz"};
  TextWriter out = test::ReplaceFile(files_, dir_ / "OUT.TXT");
  for (const std::string& line : lines) WriteLine(out, {line});
  out.Commit();
  TextReader in = test::ReadFile(files_, dir_ / "OUT.TXT");
  std::vector<std::string> read;
  while (!AtEnd(in)) read.push_back(ReadLine(in));
  EXPECT_EQ(read, lines);
}

// The run of a line's bytes stops at the first CR, LF or NUL wherever it stands, and at no
// other byte: neither at another control byte, nor at 14, the first above CR, nor at bytes of
// 128 and above.
TEST(OrdinaryRun, FirstLineControlByte) {
  for (const char filler : {'a', '\x0e', '\x80', '\x8d', '\xff', '\t', '\x01'}) {
    const std::string ordinary(20, filler);
    EXPECT_EQ(OrdinaryRun(ordinary), ordinary.size()) << int{filler};
    for (const char control : {'\0', '\n', '\r'}) {
      for (size_t at = 0; at < ordinary.size(); ++at) {
        std::string bytes = ordinary;
        bytes[at] = control;
        EXPECT_EQ(OrdinaryRun(bytes), at) << int{filler} << " " << int{control};
        EXPECT_EQ(OrdinaryRun(std::string_view(bytes).substr(at + 1)), bytes.size() - at - 1);
      }
    }
  }
}

}  // namespace
}  // namespace hg

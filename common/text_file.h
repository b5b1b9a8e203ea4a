// Reading and writing the text files of the system. Lines are written ended by CR LF. When
// read, a line ends at a CR, with one LF right after it, or at a LF alone, so files edited
// with LF line ends read as their lines; byte 26 ends the data for good; NUL bytes are
// skipped.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/files.h"
#include "common/piece.h"

namespace hg {

// The next field (up to a blank, a comma, a CR, a LF or the end) converted as
// ToInt16(ParseNumber(field)); then blanks and one comma, CR LF, lone CR or LF are consumed.
// Throws Failure when nothing is left to read and when the value does not convert.
int16_t ReadInteger(TextReader& file);

// One line, exactly as stored; throws Failure when nothing is left to read.
std::string ReadLine(TextReader& file);

// True when no further byte can be read: the end of the file or a byte 26 is next.
bool AtEnd(TextReader& file);

// The data from the read position to its end (a byte 26 ends it), in one buffer.
std::string ReadRest(TextReader& file);

// The number of lines ReadLine would read from the read position on, counted as the data
// goes by: nothing of it is kept.
size_t CountRest(TextReader& file);

// The first position from `at` on whose byte is a control byte (CR, LF, NUL, a tab...), or
// `end`. Eight bytes are looked at a step: text is nearly all ordinary bytes.
inline size_t SkipOrdinaryBytes(const char* bytes, size_t at, size_t end) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighs = 0x8080808080808080u;
  while (at + 8 <= end) {
    uint64_t word;
    std::memcpy(&word, bytes + at, sizeof word);
    // A byte below 14 turns its high bit on in (word - 14 in each byte) while it is off in
    // the word itself; a byte of 128 or more is never below 14.
    if (((word - 14 * kOnes) & ~word & kHighs) != 0) break;
    at += 8;
  }
  while (at < end && static_cast<unsigned char>(bytes[at]) > '\r') ++at;
  return at;
}

// Calls `line` with each line of `data` as ReadLine would read them one after another, as a
// view into `data`; a line's NUL bytes are dropped in place, moving the rest of that line
// alone. A large file takes no allocation and no copy per line.
template <typename OnLine>
void ForEachLine(std::string& data, OnLine&& line);

// The pieces in order with nothing between them, then CR LF. A file line is never broken.
void WriteLine(TextWriter& file, Pieces pieces);

template <typename OnLine>
void ForEachLine(std::string& data, OnLine&& line) {
  char* const bytes = data.data();
  const size_t end = data.size();
  size_t read = 0;
  while (read < end) {
    const size_t start = read;
    size_t kept = read;  // the line's bytes with its NULs dropped end here
    for (;;) {
      // Ordinary bytes in one run; only a CR, a LF or a NUL stops it.
      const size_t run = read;
      for (;;) {
        read = SkipOrdinaryBytes(bytes, read, end);
        if (read == end || bytes[read] == '\r' || bytes[read] == '\n' || bytes[read] == '\0') break;
        ++read;  // another control byte, a tab say, belongs to the line
      }
      if (kept != run) std::memmove(bytes + kept, bytes + run, read - run);
      kept += read - run;
      if (read == end || bytes[read] != '\0') break;
      ++read;
    }
    line(std::string_view(bytes + start, kept - start));
    if (read == end) break;
    if (data[read++] == '\r') {
      while (read < end && data[read] == '\0') ++read;
      if (read < end && data[read] == '\n') ++read;
    }
  }
}

}  // namespace hg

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

// The number of lines ReadLine would read from the read position on, counted as the data
// goes by a buffer at a time, as ForEachLine gives them.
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

// Calls `line` with each line that ReadLine would read from the read position on, one after
// another, as the file goes by a buffer at a time: a large file is never held whole. A line
// within one buffer that holds no NUL is a view into it; a line across buffers, or with its
// NULs dropped, is put together in one string kept for the purpose. With the view, `line`
// is given how far the memory that holds it may be read: at least to the line's end.
template <typename OnLine>
void ForEachLine(TextReader& file, OnLine&& line);

// The pieces in order with nothing between them, then CR LF. A file line is never broken.
void WriteLine(TextWriter& file, Pieces pieces);

// The first position from `at` on that holds a CR, a LF or a NUL, or `end`.
inline size_t NextLineControl(const char* bytes, size_t at, size_t end) {
  for (;;) {
    at = SkipOrdinaryBytes(bytes, at, end);
    if (at == end || bytes[at] == '\r' || bytes[at] == '\n' || bytes[at] == '\0') return at;
    ++at;  // another control byte, a tab say, belongs to the line
  }
}

template <typename OnLine>
void ForEachLine(TextReader& file, OnLine&& line) {
  std::string joined;     // the bytes of a line across buffers or with NULs, put together
  bool in_line = false;   // a line has begun and not ended
  bool joining = false;   // its bytes so far are in `joined`
  bool after_cr = false;  // a CR ended the last line: NULs and one LF still belong to its end
  for (std::string_view buffer = file.Buffered(); !buffer.empty(); buffer = file.Buffered()) {
    const char* const bytes = buffer.data();
    const size_t end = buffer.size();
    size_t read = 0;
    size_t start = 0;  // where the line's bytes in this buffer begin
    while (read < end) {
      if (after_cr) {
        if (bytes[read] == '\0') {
          ++read;
          continue;
        }
        after_cr = false;
        if (bytes[read] == '\n') ++read;
        continue;
      }
      if (!in_line) {
        in_line = true;
        start = read;
      }
      read = NextLineControl(bytes, read, end);
      if (read == end) break;
      const char control = bytes[read++];
      if (control == '\0') {
        joined.append(bytes + start, read - 1 - start);
        joining = true;
        start = read;
        continue;
      }
      if (joining) {
        joined.append(bytes + start, read - 1 - start);
        line(std::string_view(joined), joined.data() + joined.size());
        joined.clear();
        joining = false;
      } else {
        line(std::string_view(bytes + start, read - 1 - start), bytes + end);
      }
      in_line = false;
      after_cr = control == '\r';
    }
    if (in_line) {
      joined.append(bytes + start, end - start);
      joining = true;
    }
    file.Consume(end);
  }
  if (in_line) line(std::string_view(joined), joined.data() + joined.size());
}

}  // namespace hg

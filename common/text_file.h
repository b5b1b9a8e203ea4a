// Reading and writing the text files of the system. Lines are written ended by CR LF. When
// read, a line ends at a CR, with one LF right after it, or at a LF alone, so files edited
// with LF line ends read as their lines; byte 26 ends the data for good; NUL bytes are
// skipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/files.h"
#include "common/piece.h"

namespace hg {

// The next field (up to a blank, a comma, a CR, a LF or the end) converted as
// ToInt16(ParseNumber(field)); then blanks and one comma, CR LF, lone CR or LF are consumed.
// Throws Failure when nothing is left to read and when the value does not convert.
int16_t ReadInteger(TextReader& file);

// One line, exactly as stored; throws Failure when nothing is left to read and when the line
// is beyond the reader's line limit.
std::string ReadLine(TextReader& file);

// True when no further byte can be read: the end of the file or a byte 26 is next.
bool AtEnd(TextReader& file);

// Calls `line` with each line from the read position on, as ReadLine reads them, until it
// returns false; the file goes by a buffer at a time, so a large file is never held whole,
// and a line beyond the reader's line limit fails as soon as it is.
// A line is a view into the reader's buffer, valid during the call; only a line across a
// buffer's end or around a NUL is put together in a string of the walk's own.
template <typename OnLine>
void WalkLines(TextReader& file, OnLine&& line);

// The pieces in order with nothing between them, then CR LF. A file line is never broken.
void WriteLine(TextWriter& file, Pieces pieces);

// The length of the bytes before the first CR, LF or NUL, or the size when there is none.
size_t OrdinaryRun(std::string_view bytes);

// A LF alone, or a CR with the LF after it (NULs between are skipped like NULs anywhere
// else), or a lone CR; nothing when no line end is next.
void ConsumeLineEnd(TextReader& file);

template <typename OnLine>
void WalkLines(TextReader& file, OnLine&& line) {
  std::string joined;    // the bytes so far of a line across buffers or around a NUL
  bool joining = false;  // the line begun is in `joined`
  for (std::string_view bytes = file.Buffered(); !bytes.empty(); bytes = file.Buffered()) {
    const size_t run = OrdinaryRun(bytes);
    if (run == bytes.size() || bytes[run] == '\0') {
      // The line goes on past the buffer's end, or past a NUL, which is dropped.
      joined.append(bytes.substr(0, run));
      file.CheckLineLength(joined.size());
      joining = true;
      file.Consume(run);
      if (run < bytes.size()) file.Advance();
      continue;
    }
    std::string_view text = bytes.substr(0, run);
    if (joining) text = joined.append(text);
    file.CheckLineLength(text.size());
    file.CountLine();
    const bool go_on = line(text);
    joined.clear();
    joining = false;
    // The line is done with, so its end may be read over a refill of the buffer.
    file.Consume(run);
    ConsumeLineEnd(file);
    if (!go_on) return;
  }
  if (!joining) return;
  file.CountLine();
  line(std::string_view(joined));
}

}  // namespace hg

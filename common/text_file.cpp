#include "common/text_file.h"

#include "common/failure.h"
#include "common/number_text.h"

namespace hg {

namespace {

constexpr int kCR = '\r';
constexpr int kLF = '\n';

void SkipBlanks(TextReader& file) {
  while (file.Peek() == ' ') file.Advance();
}

bool IsLineEnd(int c) { return c == kCR || c == kLF; }

// A LF alone, or a CR with the LF after it (NULs between are skipped like NULs anywhere
// else), or a lone CR; nothing when no line end is next.
void ConsumeLineEnd(TextReader& file) {
  if (file.Peek() == kLF) {
    file.Advance();
    return;
  }
  if (file.Peek() != kCR) return;
  file.Advance();
  while (file.Peek() == 0) file.Advance();
  if (file.Peek() == kLF) file.Advance();
}

// The length of the bytes before the first CR, LF or NUL, or npos when there is none. One
// pass: a search for each of the three would run on to the end of the buffer, at every
// line, for a byte the file does not hold (a CR in a file of LF lines).
size_t OrdinaryRun(std::string_view chunk) {
  for (size_t i = 0; i < chunk.size(); ++i) {
    const auto c = static_cast<unsigned char>(chunk[i]);
    if (c <= kCR && (c == kCR || c == kLF || c == 0)) return i;
  }
  return std::string_view::npos;
}

}  // namespace

int16_t ReadInteger(TextReader& file) {
  SkipBlanks(file);
  if (file.Peek() == TextReader::kEnd) FailOn(file.path(), "nothing left to read");
  std::string field;
  for (int c = file.Peek(); c != TextReader::kEnd && c != ' ' && c != ',' && !IsLineEnd(c); c = file.Peek()) {
    if (c != 0) field += static_cast<char>(c);
    file.Advance();
  }
  SkipBlanks(file);
  if (file.Peek() == ',') {
    file.Advance();
  } else {
    ConsumeLineEnd(file);
  }
  return ToInt16(ParseNumber(field));
}

std::string ReadLine(TextReader& file) {
  if (file.Peek() == TextReader::kEnd) FailOn(file.path(), "nothing left to read");
  std::string line;
  for (std::string_view chunk = file.Buffered(); !chunk.empty(); chunk = file.Buffered()) {
    // Ordinary bytes go over in runs; only a CR, a LF or a NUL needs a decision.
    const size_t run = OrdinaryRun(chunk);
    if (run == std::string_view::npos) {
      line.append(chunk);
      file.Consume(chunk.size());
      continue;
    }
    line.append(chunk.substr(0, run));
    file.Consume(run);
    if (chunk[run] != 0) {
      ConsumeLineEnd(file);
      break;
    }
    file.Advance();
  }
  return line;
}

bool AtEnd(TextReader& file) { return file.Peek() == TextReader::kEnd; }

size_t CountRest(TextReader& file) {
  size_t count = 0;
  ForEachLine(file, [&count](std::string_view, const char*) { ++count; });
  return count;
}

void WriteLine(TextWriter& file, Pieces pieces) {
  for (const Piece& piece : pieces) file.Append(PieceText(piece));
  file.Append("\r\n");
}

}  // namespace hg

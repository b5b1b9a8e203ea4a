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

}  // namespace

// One pass: a search for each of the three would run on to the end of the buffer, at every
// line, for a byte the file does not hold (a CR in a file of LF lines).
size_t OrdinaryRun(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c <= kCR && (c == kCR || c == kLF || c == 0)) return i;
  }
  return bytes.size();
}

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

int16_t ReadInteger(TextReader& file) {
  SkipBlanks(file);
  if (file.Peek() == TextReader::kEnd) file.Fail("nothing left to read");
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
  if (AtEnd(file)) file.Fail("nothing left to read");
  std::string line;
  WalkLines(file, [&line](std::string_view text) {
    line = text;
    return false;
  });
  return line;
}

bool AtEnd(TextReader& file) { return file.Peek() == TextReader::kEnd; }

void WriteLine(TextWriter& file, Pieces pieces) {
  for (const Piece& piece : pieces) file.Append(PieceText(piece));
  file.Append("\r\n");
}

}  // namespace hg

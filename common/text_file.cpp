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

}  // namespace

int16_t ReadInteger(TextReader& file) {
  SkipBlanks(file);
  if (file.Peek() == TextReader::kEnd) Fail(file.path() + ": nothing left to read");
  std::string field;
  for (int c = file.Peek(); c != TextReader::kEnd && c != ' ' && c != ',' && c != kCR; c = file.Peek()) {
    if (c != 0) field += static_cast<char>(c);
    file.Advance();
  }
  SkipBlanks(file);
  if (file.Peek() == ',') {
    file.Advance();
  } else if (file.Peek() == kCR) {
    file.Advance();
    if (file.Peek() == kLF) file.Advance();
  }
  return ToInt16(ParseNumber(field));
}

std::string ReadLine(TextReader& file) {
  if (file.Peek() == TextReader::kEnd) Fail(file.path() + ": nothing left to read");
  std::string line;
  int previous = TextReader::kEnd;
  for (int c = file.Peek(); c != TextReader::kEnd; c = file.Peek()) {
    file.Advance();
    if (c == 0) continue;
    if (c == kCR && previous != kLF) {
      if (file.Peek() == kLF) file.Advance();
      break;
    }
    line += static_cast<char>(c);
    previous = c;
  }
  return line;
}

bool AtEnd(TextReader& file) { return file.Peek() == TextReader::kEnd; }

void WriteLine(TextWriter& file, Pieces pieces) {
  for (const Piece& piece : pieces) file.Append(PieceText(piece));
  file.Append("\r\n");
}

}  // namespace hg

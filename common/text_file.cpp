#include "common/text_file.h"

#include <algorithm>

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
  if (file.Peek() == TextReader::kEnd) FailOn(file.path(), "nothing left to read");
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
  if (file.Peek() == TextReader::kEnd) FailOn(file.path(), "nothing left to read");
  std::string line;
  for (std::string_view chunk = file.Buffered(); !chunk.empty(); chunk = file.Buffered()) {
    // Ordinary bytes go over in runs; only a CR or a NUL needs a decision.
    size_t run = chunk.find(static_cast<char>(kCR));
    run = std::min(run, chunk.substr(0, run).find('\0'));
    if (run == std::string_view::npos) {
      line.append(chunk);
      file.Consume(chunk.size());
      continue;
    }
    line.append(chunk.substr(0, run));
    file.Consume(run);
    file.Advance();
    if (chunk[run] == 0) continue;
    // A CR right after a line feed of the line belongs to the line; any other ends it.
    if (!line.empty() && line.back() == kLF) {
      line += static_cast<char>(kCR);
      continue;
    }
    if (file.Peek() == kLF) file.Advance();
    break;
  }
  return line;
}

bool AtEnd(TextReader& file) { return file.Peek() == TextReader::kEnd; }

void WriteLine(TextWriter& file, Pieces pieces) {
  for (const Piece& piece : pieces) file.Append(PieceText(piece));
  file.Append("\r\n");
}

}  // namespace hg

#include "common/console.h"

#include <cstdio>

#include "common/failure.h"
#include "common/platform.h"
#include "common/shown_text.h"

namespace hg {

void Console::Write(std::string_view text) {
  Emit(text);
  column_ = static_cast<int>((column_ + platform::ColumnsOf(text)) % kScreenWidth);
}

void Console::EndLine() {
  EmitLineEnd();
  column_ = 0;
}

void Console::Clear() {
  EmitClear();
  column_ = 0;
}

void Console::WriteErrorLine(std::string_view line) {
  Flush();
  EmitErrorLine(ShownText(line));
}

std::optional<std::string> Console::ReadTypedLine() {
  std::optional<std::string> line = TakeTypedLine();
  if (line) column_ = 0;
  return line;
}

StandardConsole::StandardConsole()
    : output_is_terminal_(platform::StandardOutputIsTerminal()),
      input_is_terminal_(platform::StandardInputIsTerminal()) {
  platform::PrepareStandardStreams();
}

void StandardConsole::Emit(std::string_view bytes) { platform::WriteStandardOutput(bytes); }

void StandardConsole::EmitLineEnd() { platform::WriteStandardOutput(platform::kConsoleLineEnd); }

// A pipe or a file gets standard output in blocks, at exit at the latest: flushed, it holds
// what was shown should the run be killed.
void StandardConsole::EmitFlush() { std::fflush(stdout); }

// After what standard output holds so far, which WriteErrorLine has flushed, so that the two
// read in order where they meet (a terminal, a journal, one log file). Standard error stays
// in text mode, where "\n" is the line end of the platform.
void StandardConsole::EmitErrorLine(std::string_view line) {
  platform::WriteStandardError(std::string(line) + '\n');
  std::fflush(stderr);
}

void StandardConsole::EmitClear() {
  if (output_is_terminal_) platform::ClearTerminal();
}

std::optional<std::string> StandardConsole::TakeTypedLine() {
  std::string line;
  int c = platform::ReadStandardInputByte();
  if (c < 0) return std::nullopt;
  for (; c >= 0 && c != '\n'; c = platform::ReadStandardInputByte()) line += static_cast<char>(c);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!input_is_terminal_) {
    Emit(line);
    EmitLineEnd();
  }
  return line;
}

void WriteLine(Console& console, Pieces pieces) {
  for (const Piece& piece : pieces) {
    const std::string text = PieceText(piece);
    const size_t room = static_cast<size_t>(kScreenWidth - console.column());
    if (console.column() != 0 && platform::ColumnsOf(text) > room) console.EndLine();
    console.Write(text);
  }
  console.EndLine();
}

void WriteLineAlone(Console& console, std::string_view text) {
  if (console.column() != 0) console.EndLine();
  WriteLine(console, {text});
}

void ClearScreen(Console& console) { console.Clear(); }

namespace {

// The answer of one typed line, or nothing when the line holds more than one field.
std::optional<std::string> AnswerOf(std::string_view line) {
  size_t pos = 0;
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  std::string answer;
  if (pos < line.size() && line[pos] == '"') {
    const size_t close = line.find('"', pos + 1);
    const size_t end = close == std::string_view::npos ? line.size() : close;
    answer = std::string(line.substr(pos + 1, end - pos - 1));
    pos = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    const size_t comma = line.find(',', pos);
    const size_t end = comma == std::string_view::npos ? line.size() : comma;
    answer = std::string(line.substr(pos, end - pos));
    while (!answer.empty() && answer.back() == ' ') answer.pop_back();
    pos = end;
  }
  while (pos < line.size() && line[pos] == ' ') ++pos;
  if (pos < line.size()) return std::nullopt;
  return answer;
}

}  // namespace

std::string AskText(Console& console, std::string_view prompt) {
  for (;;) {
    console.Write(prompt);
    const std::optional<std::string> line = console.ReadTypedLine();
    if (!line) Fail("redirected input runs out");
    if (std::optional<std::string> answer = AnswerOf(*line)) return *answer;
    console.EndLine();
    WriteLine(console, {"Redo from start"});
  }
}

}  // namespace hg

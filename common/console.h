// The text console: output at a cursor whose column is tracked on an 80-column line, and
// lines typed by the user. The device under it is the process's standard streams or, in
// tests, a recording console with typed input (tests/support/recording_console.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/piece.h"

namespace hg {

constexpr int kScreenWidth = 80;

class Console {
 public:
  virtual ~Console() = default;

  // Writes bytes at the cursor; the column follows them, wrapping at the screen width.
  void Write(std::string_view text);
  void EndLine();
  void Clear();
  int column() const { return column_; }
  // One typed line, shown as the screen shows it; nothing when the input has ended.
  std::optional<std::string> ReadTypedLine();
  // A line for the sysop's log rather than the screen: standard error, after what was
  // shown so far has been passed on. It leaves the screen's column where it is. Notes and
  // reasons carry the board's bytes, which it shows as ShownText does.
  void WriteErrorLine(std::string_view line);
  // Passes on what was shown so far, so that it survives the program's being killed; a run
  // flushes before each step that makes a change durable.
  void Flush() { EmitFlush(); }

 protected:
  virtual void Emit(std::string_view bytes) = 0;
  virtual void EmitLineEnd() = 0;
  virtual void EmitClear() = 0;
  virtual std::optional<std::string> TakeTypedLine() = 0;
  virtual void EmitErrorLine(std::string_view line) = 0;
  virtual void EmitFlush() {}

 private:
  int column_ = 0;
};

// Standard output and standard input. The screen is cleared only when standard output is a
// terminal; input read from a pipe or a file is written back with a line end, so that the
// transcript of a scripted run reads as the screen would.
class StandardConsole : public Console {
 public:
  StandardConsole();

 protected:
  void Emit(std::string_view bytes) override;
  void EmitLineEnd() override;
  void EmitClear() override;
  std::optional<std::string> TakeTypedLine() override;
  void EmitErrorLine(std::string_view line) override;
  void EmitFlush() override;

 private:
  bool output_is_terminal_;
  bool input_is_terminal_;
};

// Writes the pieces in order and ends the line. A piece that does not fit in what is left of
// the current 80-column line, while the cursor is not in the first column, starts a new one.
void WriteLine(Console& console, Pieces pieces);

// Writes a text on a line of its own, ending first a line that is still open (a prompt
// whose answer never came).
void WriteLineAlone(Console& console, std::string_view text);

void ClearScreen(Console& console);

// Shows the prompt as given and reads one answer: leading blanks and tabs skipped, a quoted
// text up to its closing quote, else the text up to a comma with trailing blanks removed.
// Input with more than one field is refused with "Redo from start" and asked again. Throws
// Failure when the input has ended.
std::string AskText(Console& console, std::string_view prompt);

}  // namespace hg

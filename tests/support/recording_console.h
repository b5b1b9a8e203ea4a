// A console for tests: what a program writes, as one transcript, and lines typed in advance.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"

namespace hg::test {

// Keeps everything written as one transcript and answers reads from typed lines. A typed
// line appears in the transcript followed by "\n", as on a screen; a cleared screen
// appears as kClearText. Error lines are kept apart, each ended by "\n".
class RecordingConsole : public Console {
 public:
  static constexpr std::string_view kClearText = "\x1b[2J\x1b[H";
  explicit RecordingConsole(std::vector<std::string> typed = {})
      : typed_(typed.begin(), typed.end()) {}
  const std::string& transcript() const { return transcript_; }
  const std::string& errors() const { return errors_; }
  // How much of the transcript had been flushed at the last Flush.
  size_t flushed() const { return flushed_; }

 protected:
  void Emit(std::string_view bytes) override { transcript_.append(bytes); }
  void EmitLineEnd() override { transcript_ += '\n'; }
  void EmitClear() override { transcript_.append(kClearText); }
  std::optional<std::string> TakeTypedLine() override;
  void EmitErrorLine(std::string_view line) override { errors_.append(line).append("\n"); }
  void EmitFlush() override { flushed_ = transcript_.size(); }

 private:
  std::deque<std::string> typed_;
  std::string transcript_;
  std::string errors_;
  size_t flushed_ = 0;
};


// A cleared screen in a transcript, ready to join to the text around it.
inline const std::string kClear(RecordingConsole::kClearText);

}  // namespace hg::test

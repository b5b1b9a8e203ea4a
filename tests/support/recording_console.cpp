/*
 * Hands out queued lines in order, echoing each into the transcript; nullopt once none remain.
 */
#include "tests/support/recording_console.h"

namespace hg::test {

std::optional<std::string> RecordingConsole::TakeTypedLine() {
  if (typed_.empty()) return std::nullopt;
  std::string line = std::move(typed_.front());
  typed_.pop_front();
  transcript_ += line + "\n";
  return line;
}

}  // namespace hg::test

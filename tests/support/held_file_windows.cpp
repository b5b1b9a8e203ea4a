#include "tests/support/held_file.h"

#include <io.h>

namespace hg::testing {

namespace {

// The next line of the child's output, without its line end; "" when the output ends first.
std::string ReadLine(const StartedProgram& started) {
  std::string line;
  char c = 0;
  while (_read(started.output, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

}  // namespace

StartedProgram HoldFile(const std::string& file, const std::string& watched) {
  StartedProgram holder =
      StartProgram({HG_FILE_HOLDER_BINARY, {}, std::nullopt, std::nullopt, std::nullopt, {file, watched}});
  if (holder.process < 0 || ReadLine(holder) == "held") return holder;
  WaitProgram(holder);
  return {};
}

}  // namespace hg::testing

// The command line of hgview, read as GNU tools read theirs: long options may be shortened
// to any unique beginning (--lev), each value comes as the next argument or after "=", and
// "--" ends the options. Parsing gives either the options or the text of the first fault
// found in the arguments; nothing is read from the clock or the board here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hg::preview {

struct PreviewOptions {
  bool help = false;
  bool version = false;
  bool levels = false;  // the table of every line's time at every hour
  bool csv = false;     // the table as comma-separated values
  std::optional<std::string> directory{};
  std::optional<int16_t> month{};
  std::optional<int16_t> day{};
  std::optional<int16_t> hour{};

  bool operator==(const PreviewOptions&) const = default;
};

struct ParsedOptions {
  PreviewOptions options;
  std::string error;  // empty when the arguments are sound
};

// An option given twice keeps its last value. `slash_help` takes "/?" for --help, as
// Windows programs do.
ParsedOptions ParseOptions(const std::vector<std::string>& arguments, bool slash_help);

// The text of --help.
std::vector<std::string> HelpLines();

}  // namespace hg::preview

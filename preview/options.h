// The command line of hgview. Parsing gives either the options or the text of the first
// fault found in the arguments; nothing is read from the clock or the board here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hg::preview {

struct PreviewOptions {
  bool help = false;
  bool version = false;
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

// Each option takes its value as the next argument or after "=" (--hour 21, --hour=21). An
// option given twice keeps its last value.
ParsedOptions ParseOptions(const std::vector<std::string>& arguments);

// The text of --help.
std::vector<std::string> HelpLines();

}  // namespace hg::preview

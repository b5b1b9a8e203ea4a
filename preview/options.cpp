#include "preview/options.h"

#include <string_view>

#include "preview/text.h"

namespace hg::preview {

namespace {

struct Range {
  std::string_view noun;  // what the value is, for the error text
  int16_t lowest;
  int16_t highest;
};

constexpr Range kMonths{"a month", 1, 12};
constexpr Range kDays{"a day of the month", 1, 31};
constexpr Range kHours{"an hour", 0, 23};

// Plain decimal digits within the range, else nothing.
std::optional<int16_t> NumberIn(std::string_view text, const Range& range) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < range.lowest || value > range.highest) return std::nullopt;
  return static_cast<int16_t>(value);
}

std::string BadValue(std::string_view option, std::string_view value, const Range& range) {
  return Cat({option, ": '", value, "' is not ", range.noun, " from ", Decimal(range.lowest),
              " to ", Decimal(range.highest)});
}

class Parser {
 public:
  explicit Parser(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  ParsedOptions Parse() {
    while (result_.error.empty() && next_ < arguments_.size()) Take(arguments_[next_++]);
    return result_;
  }

 private:
  void Take(std::string_view argument) {
    const size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const std::optional<std::string_view> attached =
        equals == std::string_view::npos ? std::nullopt
                                         : std::optional(argument.substr(equals + 1));
    PreviewOptions& options = result_.options;
    if (name == "--help" || name == "--version") {
      if (attached) return Fail(Cat({name, " takes no value"}));
      if (name == "--help") options.help = true;
      if (name == "--version") options.version = true;
    } else if (name == "--dir") {
      if (const auto value = ValueOf(name, attached)) {
        if (value->empty()) return Fail("--dir: the directory is empty");
        options.directory = std::string(*value);
      }
    } else if (name == "--month") {
      TakeNumber(name, attached, kMonths, options.month);
    } else if (name == "--day") {
      TakeNumber(name, attached, kDays, options.day);
    } else if (name == "--hour") {
      TakeNumber(name, attached, kHours, options.hour);
    } else if (argument.starts_with("-")) {
      Fail(Cat({"unknown option '", argument, "'"}));
    } else {
      Fail(Cat({"unexpected argument '", argument, "'"}));
    }
  }

  std::optional<std::string_view> ValueOf(std::string_view name,
                                          std::optional<std::string_view> attached) {
    if (attached) return attached;
    if (next_ == arguments_.size()) {
      Fail(Cat({name, " needs a value"}));
      return std::nullopt;
    }
    return arguments_[next_++];
  }

  void TakeNumber(std::string_view name, std::optional<std::string_view> attached,
                  const Range& range, std::optional<int16_t>& field) {
    const std::optional<std::string_view> value = ValueOf(name, attached);
    if (!value) return;
    field = NumberIn(*value, range);
    if (!field) Fail(BadValue(name, *value, range));
  }

  void Fail(std::string error) { result_.error = std::move(error); }

  const std::vector<std::string>& arguments_;
  size_t next_ = 0;
  ParsedOptions result_;
};

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& arguments) {
  return Parser(arguments).Parse();
}

std::vector<std::string> HelpLines() {
  return {
      "Usage: hgview [--dir DIR] [--month M] [--day D] [--hour H]",
      "Shows what HOURGATE will do to the time limits of an RA board at every hour of",
      "a day, from the board's files as they are now. No file is created or changed.",
      "",
      "  --dir DIR   the RA directory; by default the RA environment variable",
      "  --month M   the month of the day shown, 1 to 12; by default this month",
      "  --day D     the day of the month, 1 to 31; by default today",
      "  --hour H    list the LIMITS.CTL that a run in hour H, 0 to 23, writes",
      "  --help      show this help and end",
      "  --version   show the version and end",
      "",
      "Exit status: 0 done, 1 a file could not be read or HOURGATE would fail on it,",
      "2 a fault in the command line.",
  };
}

}  // namespace hg::preview

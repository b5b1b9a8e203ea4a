/*
 * Turns the argument list into a PreviewOptions or the text of one fault. ParseOptions builds a
 * Parser for a single pass: it takes the arguments from left to right, finds each long option in
 * one table, and hands it on as a switch or with its value. A step reports a fault by filling the
 * shared error text, which ends the pass; the rules on options given together come last, once all
 * arguments are read. HelpLines stands apart and words the same options by hand, so a new option
 * needs an entry in both.
 */
#include "preview/options.h"

#include <array>
#include <string_view>
#include <vector>

#include "common/platform.h"
#include "common/program_info.h"
#include "preview/text.h"

namespace hg::preview {

namespace {

struct Range {
  std::string_view noun;  // what the value is, for the error text
  int16_t lowest;
  int16_t highest;
};

constexpr Range kMonths{"a month", 1, 12};
// Checked without regard to the month: February 30 passes here, and RunPreview refuses it once a
// month not given is filled in from the clock.
constexpr Range kDays{"a day of the month", 1, 31};
constexpr Range kHours{"an hour", 0, 23};

enum class Option { kDir, kMonth, kDay, kHour, kLevels, kCsv, kHelp, kVersion };

struct LongOption {
  std::string_view name;
  Option option;
  bool takesValue;
};

// The possibilities of an ambiguous name are listed in this order. takesValue decides whether
// TakeSwitch or TakeValue gets the option.
constexpr std::array<LongOption, 8> kLongOptions = {{
    {"--dir", Option::kDir, true},
    {"--month", Option::kMonth, true},
    {"--day", Option::kDay, true},
    {"--hour", Option::kHour, true},
    {"--levels", Option::kLevels, false},
    {"--csv", Option::kCsv, false},
    {"--help", Option::kHelp, false},
    {"--version", Option::kVersion, false},
}};

// Plain decimal digits within the range, else nothing.
std::optional<int16_t> NumberIn(std::string_view text, const Range& range) {
  // Four digits at most keep the value within 9999, so neither the int nor the cast to int16_t can
  // overflow; 07 gives 7, but 00007 is refused for its length.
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

// The long option that `name` names in full or, failing that, as the beginning of only one.
// Sets `error` when it names none or several.
const LongOption* FindLongOption(std::string_view name, std::string& error) {
  std::vector<const LongOption*> matches;
  for (const LongOption& option : kLongOptions) {
    if (option.name == name) return &option;
    if (option.name.starts_with(name)) matches.push_back(&option);
  }
  if (matches.size() == 1) return matches.front();
  if (matches.empty()) {
    error = Cat({"unknown option '", name, "'"});
    return nullptr;
  }
  error = Cat({"option '", name, "' is ambiguous; possibilities:"});
  for (const LongOption* option : matches) error += Cat({" '", option->name, "'"});
  return nullptr;
}

// Good for one Parse, as next_ and result_ are not reset. It keeps a reference to the arguments,
// which must outlive it.
class Parser {
 public:
  Parser(const std::vector<std::string>& arguments, bool slash_help)
      : arguments_(arguments), slash_help_(slash_help) {}

  // Help and version do not end the loop, so --help --frob still reports the unknown option.
  ParsedOptions Parse() {
    while (result_.error.empty() && next_ < arguments_.size()) Take(arguments_[next_++]);
    if (result_.error.empty()) CheckTogether();
    return result_;
  }

 private:
  void Take(std::string_view argument) {
    // Tested before the general rules, which would refuse -h as an unknown option and /? as an
    // argument without a dash. After -- neither counts as help.
    if (!ended_ && (argument == "-h" || (slash_help_ && argument == "/?"))) {
      result_.options.help = true;
      return;
    }
    // hgview takes no operands: a lone dash and whatever follows -- are faults.
    if (ended_ || argument == "-" || !argument.starts_with("-")) {
      return Fail(Cat({"unexpected argument '", argument, "'"}));
    }
    if (argument == "--") {
      ended_ = true;
      return;
    }
    if (!argument.starts_with("--")) return Fail(Cat({"unknown option '", argument, "'"}));
    // The first equals sign splits name from value, so --dir=a=b gives a=b. With none, npos makes
    // the name the whole argument.
    const size_t equals = argument.find('=');
    // --dir= attaches an empty value, which is not the same as none: the next argument is not
    // taken, and TakeValue refuses the empty directory.
    const std::optional<std::string_view> attached =
        equals == std::string_view::npos ? std::nullopt
                                         : std::optional(argument.substr(equals + 1));
    const LongOption* option = FindLongOption(argument.substr(0, equals), result_.error);
    if (!option) return;
    if (!option->takesValue) {
      if (attached) return Fail(Cat({option->name, " takes no value"}));
      return TakeSwitch(option->option);
    }
    const std::optional<std::string_view> value = ValueOf(option->name, attached);
    if (value) TakeValue(*option, *value);
  }

  void TakeSwitch(Option option) {
    PreviewOptions& options = result_.options;
    if (option == Option::kLevels) options.levels = true;
    if (option == Option::kCsv) options.csv = true;
    if (option == Option::kHelp) options.help = true;
    if (option == Option::kVersion) options.version = true;
  }

  void TakeValue(const LongOption& option, std::string_view value) {
    PreviewOptions& options = result_.options;
    switch (option.option) {
      case Option::kDir:
        if (value.empty()) return Fail("--dir: the directory is empty");
        options.directory = std::string(value);
        return;
      case Option::kMonth:
        return TakeNumber(option.name, value, kMonths, options.month);
      case Option::kDay:
        return TakeNumber(option.name, value, kDays, options.day);
      // Switches never get here, as Take sends them to TakeSwitch. A further option with a value
      // needs its own case, or it would be stored as the hour.
      default:  // --hour, the one left
        return TakeNumber(option.name, value, kHours, options.hour);
    }
  }

  std::optional<std::string_view> ValueOf(std::string_view name,
                                          std::optional<std::string_view> attached) {
    if (attached) return attached;
    if (next_ == arguments_.size()) {
      Fail(Cat({name, " needs a value"}));
      return std::nullopt;
    }
    // Taken whatever it looks like, so --dir --hour names a directory called --hour. Moving next_
    // on keeps Parse from reading it again as an option.
    return arguments_[next_++];
  }

  void TakeNumber(std::string_view name, std::string_view value, const Range& range,
                  std::optional<int16_t>& field) {
    field = NumberIn(value, range);
    if (!field) Fail(BadValue(name, value, range));
  }

  // --hour lists one hour line by line: it has no table to show by levels or as CSV.
  void CheckTogether() {
    // Run after the loop, so the order of the options does not matter. With all three given,
    // --levels is the one named.
    const PreviewOptions& options = result_.options;
    if (!options.hour) return;
    if (options.levels) return Fail("--levels and --hour cannot be given together");
    if (options.csv) return Fail("--csv and --hour cannot be given together");
  }

  void Fail(std::string error) { result_.error = std::move(error); }

  const std::vector<std::string>& arguments_;
  const bool slash_help_;
  size_t next_ = 0;
  bool ended_ = false;  // after "--" every argument is an operand
  ParsedOptions result_;
};

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& arguments, bool slash_help) {
  return Parser(arguments, slash_help).Parse();
}

std::vector<std::string> HelpLines() {
  std::vector<std::string> lines = {
      "Usage: hgview [--dir DIR] [--month M] [--day D] [--hour H | --levels] [--csv]",
      "Shows what HOURGATE will do to the time limits of an RA board at every hour of",
      "a day, from the board's files as they are now. No file is created or changed.",
      "",
      "  --dir DIR   the RA directory; by default the RA environment variable",
      "  --month M   the month of the day shown, 1 to 12; by default this month",
      "  --day D     the day of the month, 1 to 31; by default today",
      "  --hour H    list the LIMITS.CTL that a run in hour H, 0 to 23, writes",
      "  --levels    show the time of every line of LIMITS.OLD at every hour",
      "  --csv       show the day's table, or the --levels table, as CSV",
      "  -h, --help  show this help and end",
      "  --version   show the version and end",
      "",
      "Long options may be shortened to any unique beginning, as --lev for --levels.",
      "Exit status: 0 done, 1 a file could not be read or HOURGATE would fail on it,",
  };
  // Where the manual pages are installed, the last line points to the page; elsewhere the
  // manual line of every program's help follows.
  if (!platform::TextManualOf("hgview")) {
    // Either branch completes the exit status sentence left open at the comma above.
    lines.emplace_back("2 a fault in the command line. See hgview(1).");
  } else {
    lines.insert(lines.end(), {"2 a fault in the command line.", "", ManualLine("hgview")});
  }
  return lines;
}

}  // namespace hg::preview

/*
 * Turns a program's first argument into a request and answers it on the console. ShowRequestedInfo
 * gets the request from InfoRequestOf, then writes the caller's usage and ManualLine, or
 * VersionLine and the licence. No state is kept between calls.
 */
#include "common/program_info.h"

#include <optional>

#include "common/platform.h"

namespace hg {

std::string VersionLine(std::string_view program) {
  // HG_VERSION must be a string literal, since it is joined to the literal before it.
  return std::string(program) + " (HOURGATE) " HG_VERSION;
}

std::string ManualLine(std::string_view program) {
  if (const std::optional<std::string> text = platform::TextManualOf(program)) return "The manual: " + *text;
  return "The manual page: man " + std::string(program);
}

InfoRequest InfoRequestOf(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return InfoRequest::kNone;
  const std::string& first = arguments.front();
  // Matches are whole and case-sensitive: "--help=1" falls through to kNone.
  if (first == "--help" || first == "-h" || platform::IsNativeHelpSwitch(first)) return InfoRequest::kHelp;
  if (first == "--version") return InfoRequest::kVersion;
  return InfoRequest::kNone;
}

bool ShowRequestedInfo(Console& console, const std::vector<std::string>& arguments,
                       std::string_view program, std::span<const std::string_view> usage) {
  switch (InfoRequestOf(arguments)) {
    case InfoRequest::kNone:
      return false;
    case InfoRequest::kHelp:
      for (std::string_view line : usage) WriteLine(console, {line});
      WriteLine(console, {ManualLine(program)});
      return true;
    case InfoRequest::kVersion:
      WriteLine(console, {VersionLine(program)});
      WriteLine(console, {kLicenceLine});
      return true;
  }
  // Each enumerator returns above; this covers a value outside them.
  return false;
}

}  // namespace hg

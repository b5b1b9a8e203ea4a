// What each program tells of itself when its first argument asks: its usage, or its
// version and licence. Asking never starts a run: no file is touched and nothing is asked.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"

namespace hg {

inline constexpr std::string_view kLicenceLine =
    "Copyright (c) the HOURGATE developers; licensed under the MIT License";

// The lines that end every program's usage: the switches answered here, and the blank line
// before the manual line.
inline constexpr auto kSwitchLines = std::to_array<std::string_view>({
    "  -h, --help   show this help and end (on Windows also /?)",
    "  --version    show the version and the licence and end",
    "Any other argument is ignored.",
    ""});

// A program's usage: its own lines, then the switch lines.
template <size_t N>
constexpr std::array<std::string_view, N + kSwitchLines.size()> UsageWith(
    const std::array<std::string_view, N>& own) {
  std::array<std::string_view, N + kSwitchLines.size()> usage;
  std::ranges::copy(own, usage.begin());
  std::ranges::copy(kSwitchLines, usage.begin() + N);
  return usage;
}

// "<program> (HOURGATE) <version>".
std::string VersionLine(std::string_view program);

// The line that ends a program's help, where to read its manual: "The manual page: man
// hourgate", or on Windows "The manual: hourgate.txt beside hourgate.exe".
std::string ManualLine(std::string_view program);

enum class InfoRequest { kNone, kHelp, kVersion };

// --help, -h and the platform's own help switch ask for the usage, --version for the
// version. Only the first argument counts: start scripts may pass others, which mean nothing.
InfoRequest InfoRequestOf(const std::vector<std::string>& arguments);

// Shows the usage ended by the manual line, or the version and licence lines, when the
// arguments ask for one; true when it did, and the program then ends with status 0.
bool ShowRequestedInfo(Console& console, const std::vector<std::string>& arguments,
                       std::string_view program, std::span<const std::string_view> usage);

}  // namespace hg

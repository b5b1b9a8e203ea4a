// Text from the board's files and names (words of LIMITS.OLD, link texts, directory names)
// as a console shows it: a byte that could steer a terminal is shown as \x and two
// upper-case hexadecimal digits (an escape as \x1B), so that a board's user cannot retitle,
// clear or forge the lines of the terminal that root runs the programs on. The files are
// written with the bytes as they are.
#pragma once

#include <string>
#include <string_view>

namespace hg {

// How the console reads bytes from 0x80 up.
enum class HighBytes {
  kUtf8,  // as UTF-8: the C1 controls (0xC2 0x80 to 0xC2 0x9F) and bytes of no valid sequence are escaped
  kPass,  // as characters the console is handed whole (Windows' wide console output): kept
};

// Every byte below 0x20 but the tab, and 0x7F, escaped; those from 0x80 up as `high` says.
std::string ShownText(std::string_view text, HighBytes high);

// As the platform's console takes high bytes: UTF-8 read by the terminal on POSIX; on
// Windows text held in UTF-8 (board bytes converted from the OEM code page first, see
// ShownBoardText) and written to the console as wide characters.
std::string ShownText(std::string_view text);

// Bytes of the board's files, DOS text, as the console shows them (platform::DosText).
std::string ShownBoardText(std::string_view bytes);

}  // namespace hg

// Text at the edge of the Windows system. The programs hold text in UTF-8; the system's wide
// functions take and give UTF-16; a redirected stream, and the board's DOS files, hold bytes
// of a code page.
#pragma once

#include <string>
#include <string_view>

namespace hg::wide {

// UTF-8 as UTF-16; a byte of no valid sequence becomes U+FFFD.
std::wstring WideOf(std::string_view utf8);
std::string Utf8Of(std::wstring_view wide);

bool IsUtf8(std::string_view bytes);

// Bytes of `code_page` (CP_ACP, CP_OEMCP or a number) as UTF-8.
std::string Utf8FromCodePage(std::string_view bytes, unsigned code_page);
// UTF-8 as bytes of `code_page`; a character the page lacks is written as '?', never as a
// look-alike.
std::string CodePageFromUtf8(std::string_view utf8, unsigned code_page);

}  // namespace hg::wide

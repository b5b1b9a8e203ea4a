/*
 * Converts text between UTF-8, UTF-16 and code pages. Two helpers make the system calls, one for
 * each direction, and the conversions the header declares are built on them. Code page text and
 * UTF-8 meet only through UTF-16, so both of those conversions take two steps unless the text is
 * ASCII.
 */
#include "common/wide_text_windows.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>

namespace hg::wide {

namespace {

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::wstring WideFrom(std::string_view bytes, UINT code_page, DWORD flags = 0) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  // The first call has no buffer and only returns the length; the second fills the string. With
  // the size given, no terminator is counted: the 5 bytes "T\xC3\xABst" give 4 units. A failed
  // call returns 0, which ends as an empty string.
  const int length = MultiByteToWideChar(code_page, flags, bytes.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  if (length > 0) MultiByteToWideChar(code_page, flags, bytes.data(), size, wide.data(), length);
  return wide;
}

// No default character may be named for UTF-8: the page then has every character.
std::string BytesFrom(std::wstring_view wide, UINT code_page) {
  if (wide.empty()) return {};
  const bool utf8 = code_page == CP_UTF8;
  // The system call rejects this flag for UTF-8, so it is set for the other pages alone.
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* fallback = utf8 ? nullptr : "?";
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(code_page, flags, wide.data(), size, nullptr, 0, fallback, nullptr);
  std::string bytes(static_cast<size_t>(length), '\0');
  if (length > 0) WideCharToMultiByte(code_page, flags, wide.data(), size, bytes.data(), length, fallback, nullptr);
  return bytes;
}

}  // namespace

std::wstring WideOf(std::string_view utf8) { return WideFrom(utf8, CP_UTF8); }

std::string Utf8Of(std::wstring_view wide) { return BytesFrom(wide, CP_UTF8); }

bool IsUtf8(std::string_view bytes) {
  // The call returns 0 both for an invalid sequence and for a size of 0, so empty text is answered
  // beforehand.
  return bytes.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                              static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

// ASCII is the same bytes in every page the programs meet, and is passed as it is.
std::string Utf8FromCodePage(std::string_view bytes, unsigned code_page) {
  if (IsAscii(bytes)) return std::string(bytes);
  return Utf8Of(WideFrom(bytes, code_page));
}

std::string CodePageFromUtf8(std::string_view utf8, unsigned code_page) {
  if (IsAscii(utf8)) return std::string(utf8);
  return BytesFrom(WideOf(utf8), code_page);
}

}  // namespace hg::wide

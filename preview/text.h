// Building the texts of hgview's lines.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace hg::preview {

// The parts one after another, built in one buffer (which also spares g++ 12 a false
// -Wrestrict on a literal added in front of a temporary string).
inline std::string Cat(std::initializer_list<std::string_view> parts) {
  size_t size = 0;
  for (const std::string_view part : parts) size += part.size();
  std::string text;
  text.reserve(size);
  for (const std::string_view part : parts) text += part;
  return text;
}

inline std::string Decimal(int value) { return std::to_string(value); }

}  // namespace hg::preview

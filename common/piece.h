// One item of a line written with WriteLine: a text, or an integer written as FormatPrinted.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "common/number_text.h"

namespace hg {

using Piece = std::variant<std::string_view, int16_t>;
using Pieces = std::initializer_list<Piece>;

inline std::string PieceText(const Piece& piece) {
  if (const auto* value = std::get_if<int16_t>(&piece)) return FormatPrinted(*value);
  return std::string(std::get<std::string_view>(piece));
}

}  // namespace hg

// The console of hgview's error lines: standard error, so that a listing sent to a file or a
// pager keeps only the listing. It is never read from.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/console.h"

namespace hg::preview {

class StandardErrorConsole : public Console {
 protected:
  void Emit(std::string_view bytes) override;
  void EmitLineEnd() override;
  void EmitClear() override {}
  std::optional<std::string> TakeTypedLine() override { return std::nullopt; }
  void EmitErrorLine(std::string_view line) override {
    Emit(line);
    EmitLineEnd();
  }
};

}  // namespace hg::preview

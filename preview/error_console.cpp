#include "preview/error_console.h"

#include <cstdio>

#include "common/platform.h"

namespace hg::preview {

void StandardErrorConsole::Emit(std::string_view bytes) {
  std::fflush(stdout);
  platform::WriteStandardError(bytes);
}

// Standard error stays in text mode, where "\n" is the line end of the platform.
void StandardErrorConsole::EmitLineEnd() { platform::WriteStandardError("\n"); }

}  // namespace hg::preview

#include "preview/error_console.h"

#include <cstdio>

namespace hg::preview {

void StandardErrorConsole::Emit(std::string_view bytes) {
  std::fflush(stdout);
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

// Standard error stays in text mode, where "\n" is the line end of the platform.
void StandardErrorConsole::EmitLineEnd() { std::fputc('\n', stderr); }

}  // namespace hg::preview

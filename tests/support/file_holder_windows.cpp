// A program that holds a board file as another program on a board does: another node's RA,
// an editor, a backup tool or a virus scanner. It opens the file for reading, sharing read
// and write but not deletion, so that the file can be neither replaced nor deleted while it
// is held; prints "held" once it holds it, and lets go 300 ms after a watched file appears
// or changes, then prints "released".
//
//   file_holder <file> appears <watched>   lets go 300 ms after <watched> exists
//   file_holder <file> changes <watched>   lets go 300 ms after the bytes of <watched> change
//
// It waits at most a minute for either, then lets go and ends with status 2.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <string_view>

namespace {

constexpr DWORD kLetGoAfter = 300;
constexpr ULONGLONG kLongestHold = 60'000;

void Say(std::string_view line) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

// The bytes of a file, or "" when it cannot be read just now (while it is replaced).
std::string Contents(const char* path) {
  const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  CloseHandle(file);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string_view until = argv[2];
  const char* watched = argv[3];
  const HANDLE held = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 2;
  const std::string before = until == "changes" ? Contents(watched) : std::string();
  Say("held\n");
  const ULONGLONG give_up = GetTickCount64() + kLongestHold;
  bool seen = false;
  while (!seen && GetTickCount64() < give_up) {
    if (until == "appears") {
      seen = GetFileAttributesA(watched) != INVALID_FILE_ATTRIBUTES;
    } else {
      const std::string now = Contents(watched);
      seen = !now.empty() && now != before;
    }
    if (!seen) Sleep(1);
  }
  if (seen) Sleep(kLetGoAfter);
  CloseHandle(held);
  Say("released\n");
  return seen ? 0 : 2;
}

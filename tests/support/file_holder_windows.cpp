// A program that holds a board file as another program on a board does: another node's RA,
// an editor, a backup tool or a virus scanner. It opens the file for reading, sharing read
// and write but not deletion, so that the file can be neither replaced nor deleted while it
// is held; prints "held" once it holds it, and lets go 300 ms after a watched file appears,
// is written or is replaced, then prints "released". It watches without opening that file.
//
//   file_holder <file> <watched>
//
// It waits at most a minute, then lets go and ends with status 2.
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

// When a file was last written and how long it is, looked up without opening it: an open
// file could not be replaced, and the watching would hold it too.
std::string Stamp(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return {};
  return std::to_string(data.ftLastWriteTime.dwHighDateTime) + "." + std::to_string(data.ftLastWriteTime.dwLowDateTime) +
         "." + std::to_string(data.nFileSizeLow);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const char* watched = argv[2];
  const HANDLE held = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 2;
  const std::string before = Stamp(watched);
  Say("held\n");
  const ULONGLONG give_up = GetTickCount64() + kLongestHold;
  bool seen = false;
  while (!seen && GetTickCount64() < give_up) {
    const std::string now = Stamp(watched);
    seen = !now.empty() && now != before;
    if (!seen) Sleep(1);
  }
  if (seen) Sleep(kLetGoAfter);
  CloseHandle(held);
  Say("released\n");
  return seen ? 0 : 2;
}

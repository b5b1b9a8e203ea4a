// The Windows half of the platform layer. Text is held in UTF-8 and meets the system through
// its wide (...W) functions, so that a name reaches the disk as it was typed, whatever the code
// pages. The standard streams are switched to binary mode: the bytes written are the bytes
// meant, and a console line ends in CR LF because the console code writes CR LF, not because
// the C library translates.
#include "common/platform.h"
#include "common/file_names.h"
#include "common/held_retry.h"
#include "common/temporary_registry.h"
#include "common/wide_text_windows.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>
// windows.h maps this name to GetEnvironmentVariableA; the platform layer has its own.
#undef GetEnvironmentVariable

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace hg::platform {

const char kDirectorySeparator = '\\';
const std::string_view kConsoleLineEnd = "\r\n";
const bool kConsoleReadsUtf8 = false;
bool IsDirectorySeparator(char c) { return c == '\\' || c == '/'; }

bool IsNativeHelpSwitch(std::string_view argument) { return argument == "/?"; }


std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; words != nullptr && i < count; ++i) arguments.push_back(wide::Utf8Of(words[i]));
  LocalFree(words);
  return arguments;
}

std::string DosText(std::string_view bytes) { return wide::Utf8FromCodePage(bytes, CP_OEMCP); }

// A byte that continues a UTF-8 sequence adds no column.
size_t ColumnsOf(std::string_view text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::optional<std::string> TextManualOf(std::string_view program) {
  const std::string name(program);
  return name + ".txt beside " + name + ".exe";
}

std::string DirectoryOfRaValue(std::string value) {
  while (!value.empty() && value.back() == ' ') value.pop_back();
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

namespace {

constexpr wchar_t kControlZ = 26;

bool IsConsole(DWORD standard_handle) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(standard_handle), &mode) != 0;
}

// Text to a console as the characters it holds, with "\n" as CR LF when `lines` asks it;
// to a file or a pipe in the ANSI code page.
void WriteStandardStream(DWORD standard_handle, std::FILE* stream, std::string_view text, bool lines) {
  std::fflush(stdout);
  if (!IsConsole(standard_handle)) {
    const std::string bytes = wide::CodePageFromUtf8(text, CP_ACP);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    return;
  }
  std::wstring shown = wide::WideOf(text);
  if (lines) {
    for (size_t at = shown.find(L'\n'); at != std::wstring::npos; at = shown.find(L'\n', at + 2)) {
      shown.insert(at, 1, L'\r');
    }
  }
  const HANDLE console = GetStdHandle(standard_handle);
  for (size_t done = 0; done < shown.size();) {
    DWORD written = 0;
    const auto want = static_cast<DWORD>(std::min<size_t>(shown.size() - done, 8192));
    if (!WriteConsoleW(console, shown.data() + done, want, &written, nullptr) || written == 0) return;
    done += written;
  }
}

// What is left of the line of standard input read last, in UTF-8.
struct TypedInput {
  std::string line;
  size_t next = 0;
  bool started = false;
  bool ended = false;
};
TypedInput typed;

// Ctrl-Z typed at the console ends the input, as it does for every console program; what
// was typed before it on its line is still read.
std::optional<std::string> ReadConsoleLine() {
  const HANDLE console = GetStdHandle(STD_INPUT_HANDLE);
  std::wstring line;
  for (;;) {
    wchar_t buffer[512];
    DWORD got = 0;
    if (!ReadConsoleW(console, buffer, static_cast<DWORD>(std::size(buffer)), &got, nullptr) || got == 0) break;
    line.append(buffer, got);
    if (line.back() == L'\n') break;
  }
  if (const size_t stop = line.find(kControlZ); stop != std::wstring::npos) {
    typed.ended = true;
    line.erase(stop);
  }
  if (line.empty()) return std::nullopt;
  return wide::Utf8Of(line);
}

// In input from a file or a pipe Ctrl-Z is a byte like any other.
std::optional<std::string> ReadRedirectedLine() {
  std::string line;
  int c = std::getchar();
  if (c == EOF) return std::nullopt;
  for (; c != EOF; c = std::getchar()) {
    line += static_cast<char>(c);
    if (c == '\n') break;
  }
  if (!typed.started && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
  return wide::IsUtf8(line) ? line : wide::Utf8FromCodePage(line, CP_ACP);
}

}  // namespace

void PrepareStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

// The C library's _isatty is true for every character device, the NUL device included; only
// a console has a console mode.
bool StandardInputIsTerminal() { return IsConsole(STD_INPUT_HANDLE); }
bool StandardOutputIsTerminal() { return IsConsole(STD_OUTPUT_HANDLE); }

void WriteStandardOutput(std::string_view bytes) { WriteStandardStream(STD_OUTPUT_HANDLE, stdout, bytes, false); }

void WriteStandardError(std::string_view bytes) { WriteStandardStream(STD_ERROR_HANDLE, stderr, bytes, true); }

void ClearTerminal() {
  // What is still buffered belongs above the cleared screen, not on it.
  std::fflush(stdout);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (!GetConsoleScreenBufferInfo(out, &screen)) return;
  const DWORD cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
  const COORD home{0, 0};
  DWORD done = 0;
  FillConsoleOutputCharacterW(out, L' ', cells, home, &done);
  FillConsoleOutputAttribute(out, screen.wAttributes, cells, home, &done);
  SetConsoleCursorPosition(out, home);
}

int ReadStandardInputByte() {
  std::fflush(stdout);
  if (typed.next == typed.line.size()) {
    if (typed.ended) return EOF;
    std::optional<std::string> line = StandardInputIsTerminal() ? ReadConsoleLine() : ReadRedirectedLine();
    typed.started = true;
    if (!line) {
      typed.ended = true;
      return EOF;
    }
    typed = {std::move(*line), 0, true, typed.ended};
  }
  return static_cast<unsigned char>(typed.line[typed.next++]);
}

std::optional<std::string> GetEnvironmentVariable(const std::string& name) {
  const std::wstring wide_name = wide::WideOf(name);
  std::wstring value(64, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    // An empty value reads as 0 characters with no error.
    if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    if (length < value.size()) {
      value.resize(length);
      return wide::Utf8Of(value);
    }
    value.resize(length);
  }
}

namespace {

// No file is locked against another program: RA and the sysop's tools may read and replace
// the files while one is open here, as they may on POSIX.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The largest transfer handed to one ReadFile or WriteFile call.
constexpr size_t kMaxTransfer = 1u << 30;

std::string ErrorText(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length > 0 ? wide::Utf8Of(std::wstring_view(text, length)) : std::string();
  LocalFree(text);
  // The system's sentence ends in a period and a line end; a reason line carries neither.
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message.empty() ? "error " + std::to_string(code) : message;
}

IoStatus ErrorOf(DWORD code) { return {ErrorText(code), code}; }
IoStatus LastError() { return ErrorOf(GetLastError()); }

DWORD AttributesOf(const std::string& path) { return GetFileAttributesW(wide::WideOf(path).c_str()); }

// The system refuses a read-only file with the words of every refusal; the sysop is told why.
IoStatus NotingReadOnly(const std::string& path, IoStatus status) {
  if (status.code != ERROR_ACCESS_DENIED) return status;
  const DWORD attributes = AttributesOf(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
      !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    status.error += " (read-only)";
  }
  return status;
}

static_assert(kWindowsAccessDenied == ERROR_ACCESS_DENIED && kWindowsSharingViolation == ERROR_SHARING_VIOLATION &&
              kWindowsLockViolation == ERROR_LOCK_VIOLATION);

// The system's millisecond tick and Sleep: what a wait for a held file reads and spends.
class SystemWaitClock : public WaitClock {
 public:
  std::chrono::milliseconds Now() override { return std::chrono::milliseconds(GetTickCount64()); }
  void Sleep(std::chrono::milliseconds duration) override { ::Sleep(static_cast<DWORD>(duration.count())); }
};

// What an open of the existing `path` for deletion, sharing everything, meets: 0 when it
// opens. Only another program's handle without delete sharing refuses it with a sharing
// violation.
uint32_t DeleteOpenCode(const std::string& path) {
  const HANDLE file =
      CreateFileW(wide::WideOf(path).c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  CloseHandle(file);
  return 0;
}

// The directory part of a path, its separator (or the colon of a drive) included.
std::string DirectoryOf(const std::string& path) {
  const size_t end = path.find_last_of("\\/:");
  return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

// Ctrl-C, Ctrl-Break or a closing console window during the file work removes the
// unfinished temporaries; the default handler then ends the program.
BOOL WINAPI RemoveTemporaries(DWORD) {
  ForEachTemporary([](const char* path) { DeleteFileW(wide::WideOf(path).c_str()); });
  return FALSE;
}

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

DWORD DesiredAccess(Access access) {
  switch (access) {
    case Access::kRead:
      return GENERIC_READ;
    case Access::kWrite:
      return GENERIC_WRITE;
    case Access::kReadWrite:
      break;
  }
  return GENERIC_READ | GENERIC_WRITE;
}

// Another program's hold on a file is waited for (common/held_retry.h), with the patience
// of one run: one file system is made for a run.
class WindowsFileSystem : public FileSystem {
 public:
  explicit WindowsFileSystem(WaitClock& clock) : waiter_(clock) { SetConsoleCtrlHandler(RemoveTemporaries, TRUE); }

  // Files are reached by their paths: the directory is only looked at, and has no owner.
  IoStatus OpenBoard(const std::string& directory, DirectoryOwner& owner, WalkedPath*) override {
    owner = {};
    const DWORD attributes = AttributesOf(directory);
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ErrorOf(ERROR_DIRECTORY);
    return {};
  }

  IoStatus Kind(const std::string& path, FileKind& kind) override {
    kind = FileKind::kMissing;
    const DWORD attributes = AttributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = GetLastError();
      // Only what is not there is missing: any other failure leaves the name unseen.
      return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? IoStatus{} : ErrorOf(error);
    }
    kind = attributes & FILE_ATTRIBUTE_DIRECTORY ? FileKind::kDirectory
           : attributes & FILE_ATTRIBUTE_DEVICE  ? FileKind::kOther
                                                 : FileKind::kRegular;
    return {};
  }

  IoStatus List(const std::string& directory, std::vector<std::string>& names) override {
    names.clear();
    WIN32_FIND_DATAW entry{};
    const HANDLE listing = FindFirstFileW(wide::WideOf(directory + "*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return LastError();
    do {
      names.push_back(wide::Utf8Of(entry.cFileName));
    } while (FindNextFileW(listing, &entry));
    const DWORD ended = GetLastError();
    FindClose(listing);
    if (ended != ERROR_NO_MORE_FILES) return ErrorOf(ended);
    return {};
  }

  // Without FILE_FLAG_BACKUP_SEMANTICS CreateFile never opens a directory, so a directory in
  // a file's place fails every open with access denied.
  // A device (CON, NUL, a serial port) or a pipe opens as a file would; it is refused.
  IoStatus Open(const std::string& path, Access access, OpenMode mode, FileHandle& handle) override {
    HANDLE file = INVALID_HANDLE_VALUE;
    const auto open = [&]() -> IoStatus {
      file = CreateFileW(wide::WideOf(path).c_str(), DesiredAccess(access), kShareAll, nullptr,
                         mode.create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      return file == INVALID_HANDLE_VALUE ? LastError() : IoStatus{};
    };
    const IoStatus status = mode.fallBack ? open() : WhileHeld(HeldOperation::kOpen, open);
    if (!status.ok()) return NotingReadOnly(path, status);
    if (GetFileType(file) != FILE_TYPE_DISK) {
      CloseHandle(file);
      return {"not a regular file"};
    }
    handle = Keep(file, mode.lockedRanges);
    return {};
  }

  // Links are rare on the boards' Windows machines; a link is replaced as a file.
  IoStatus ReplacementTarget(const std::string& path, std::string& target) override {
    target = path;
    return {};
  }

  // A read-only target refuses to be replaced, as it refuses to be opened for writing; its
  // other attributes (hidden, system, archive) pass to the file that replaces it.
  IoStatus CreateTemporary(const std::string& target, std::string& temporary,
                           FileHandle& handle) override {
    const DWORD attributes = AttributesOf(target);
    const bool target_exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (target_exists && (attributes & FILE_ATTRIBUTE_READONLY)) return NotingReadOnly(target, ErrorOf(ERROR_ACCESS_DENIED));
    const DWORD kept =
        target_exists ? attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE) : 0;
    const std::string directory = DirectoryOf(target);
    const std::string candidate = directory + TemporaryNameOf(target.substr(directory.size()));
    // Runs of a board take turns under its lock, so a file of this name is a leftover; what
    // cannot be removed, a directory say, is named in the reason, since the target is sound.
    const IoStatus removed = WhileHeld(HeldOperation::kRemove, [&]() -> IoStatus {
      if (DeleteFileW(wide::WideOf(candidate).c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) return {};
      return LastError();
    });
    if (!removed.ok()) return {candidate + ": " + removed.error, removed.code, removed.held};
    // Remembered before it exists, so that a Ctrl-C right after its creation removes it.
    RememberTemporary(candidate);
    // CREATE_NEW fails on any existing name, a link included, so nothing is written through
    // one; a refusal of a new name is no other program's hold, and is not waited for.
    const HANDLE file = CreateFileW(wide::WideOf(candidate).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                    kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const IoStatus status = LastError();
      ForgetTemporary(candidate);
      return status;
    }
    temporary = candidate;
    handle = Keep(file, false);
    return {};
  }

  IoStatus Lock(FileHandle handle, std::chrono::milliseconds patience, bool& held) override {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(patience.count());
    for (;;) {
      OVERLAPPED whole{};
      if (LockFileEx(Find(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                     MAXDWORD, &whole)) {
        held = true;
        return {};
      }
      if (GetLastError() != ERROR_LOCK_VIOLATION) return LastError();
      if (GetTickCount64() >= deadline) {
        held = false;
        return {};
      }
      Sleep(10);
    }
  }

  uint64_t SizeOf(FileHandle handle) override {
    LARGE_INTEGER size{};
    return GetFileSizeEx(Find(handle), &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
  }

  IoStatus Read(FileHandle handle, uint64_t offset, char* buffer, size_t size,
                size_t& got) override {
    got = 0;
    while (got < size) {
      OVERLAPPED position = At(offset + got);
      DWORD n = 0;
      const auto want = static_cast<DWORD>(std::min(size - got, kMaxTransfer));
      const IoStatus status = Transfer(handle, [&]() -> IoStatus {
        if (ReadFile(Find(handle), buffer + got, want, &n, &position) || GetLastError() == ERROR_HANDLE_EOF) return {};
        return LastError();
      });
      if (!status.ok()) return status;
      if (n == 0) break;
      got += n;
    }
    return {};
  }

  IoStatus Write(FileHandle handle, uint64_t offset, const char* data, size_t size) override {
    size_t done = 0;
    while (done < size) {
      OVERLAPPED position = At(offset + done);
      DWORD n = 0;
      const auto want = static_cast<DWORD>(std::min(size - done, kMaxTransfer));
      const IoStatus status = Transfer(handle, [&]() -> IoStatus {
        return WriteFile(Find(handle), data + done, want, &n, &position) ? IoStatus{} : LastError();
      });
      if (!status.ok()) return status;
      if (n == 0) return {"nothing written"};
      done += n;
    }
    return {};
  }

  IoStatus Truncate(FileHandle handle, uint64_t size) override {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFileInformationByHandle(Find(handle), FileEndOfFileInfo, &end, sizeof end)) return LastError();
    return {};
  }

  IoStatus Sync(FileHandle handle) override {
    if (!FlushFileBuffers(Find(handle))) return LastError();
    return {};
  }

  IoStatus Close(FileHandle handle) override {
    const HANDLE file = Find(handle);
    // INVALID_HANDLE_VALUE is also the handle of the process itself, which closes "successfully".
    if (file == INVALID_HANDLE_VALUE) return {ErrorText(ERROR_INVALID_HANDLE)};
    handles_[static_cast<size_t>(handle)] = {};
    if (!CloseHandle(file)) return LastError();
    return {};
  }

  IoStatus Rename(const std::string& from, const std::string& to) override {
    const IoStatus status = WhileHeld(
        HeldOperation::kRename,
        [&]() -> IoStatus {
          if (MoveFileExW(wide::WideOf(from).c_str(), wide::WideOf(to).c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return {};
          }
          return LastError();
        },
        to);
    if (!status.ok()) return NotingReadOnly(to, status);
    ForgetTemporary(from);
    return {};
  }

  // MOVEFILE_WRITE_THROUGH has already flushed each rename; a removal needs nothing more.
  IoStatus SyncDirectory(const std::string&) override { return {}; }

  IoStatus Remove(const std::string& path) override {
    const IoStatus status = WhileHeld(HeldOperation::kRemove, [&]() -> IoStatus {
      return DeleteFileW(wide::WideOf(path).c_str()) ? IoStatus{} : LastError();
    });
    if (!status.ok()) return NotingReadOnly(path, status);
    ForgetTemporary(path);
    return {};
  }

 private:
  struct OpenFile {
    HANDLE file = INVALID_HANDLE_VALUE;
    bool lockedRanges = false;
  };

  // `attempt` made again while the refusal it meets is another program's hold on a file;
  // `target` is the existing file that a rename replaces.
  IoStatus WhileHeld(HeldOperation operation, const std::function<IoStatus()>& attempt,
                     const std::string& target = {}) {
    return waiter_.Retry(attempt, [&](const IoStatus& status) {
      return IsHeld(operation, status.code, [&] { return DeleteOpenCode(target); });
    });
  }

  // A read or write waits for a locked range only in a file whose ranges others lock.
  IoStatus Transfer(FileHandle handle, const std::function<IoStatus()>& attempt) {
    return Opened(handle).lockedRanges ? WhileHeld(HeldOperation::kTransfer, attempt) : attempt();
  }

  // Handles are numbered by their slot in the table; a closed slot is used again.
  FileHandle Keep(HANDLE file, bool locked_ranges) {
    auto slot = std::find_if(handles_.begin(), handles_.end(),
                             [](const OpenFile& open) { return open.file == INVALID_HANDLE_VALUE; });
    if (slot == handles_.end()) slot = handles_.insert(handles_.end(), OpenFile{});
    *slot = {file, locked_ranges};
    return static_cast<FileHandle>(slot - handles_.begin());
  }

  OpenFile Opened(FileHandle handle) const {
    if (handle < 0 || static_cast<size_t>(handle) >= handles_.size()) return {};
    return handles_[static_cast<size_t>(handle)];
  }
  HANDLE Find(FileHandle handle) const { return Opened(handle).file; }

  HeldFileWaiter waiter_;
  std::vector<OpenFile> handles_;
};

}  // namespace

std::unique_ptr<FileSystem> MakeRealFileSystem() {
  // Made once, for every file system of the process.
  static SystemWaitClock clock;
  return MakeRealFileSystem(clock);
}

std::unique_ptr<FileSystem> MakeRealFileSystem(WaitClock& clock) { return std::make_unique<WindowsFileSystem>(clock); }

// A name without wildcards finds the one entry it names.
std::string NameOnDisk(const std::string& path) {
  WIN32_FIND_DATAW entry{};
  const HANDLE found = FindFirstFileW(wide::WideOf(path).c_str(), &entry);
  if (found == INVALID_HANDLE_VALUE) return path;
  FindClose(found);
  return path.substr(0, NameStart(path)) + wide::Utf8Of(entry.cFileName);
}

bool RefusesNewFiles(const IoStatus&) { return false; }

bool IsPermissionRefusal(uint32_t) { return false; }

}  // namespace hg::platform

// The Windows half of the platform layer. Paths are byte strings handed unchanged to the
// narrow (...A) functions of the system, so a name reaches the disk as it was typed. The
// standard streams are switched to binary mode: the bytes written are the bytes meant, and a
// console line ends in CR LF because the console code writes CR LF, not because the C
// library translates.
#include "common/platform.h"
#include "common/file_names.h"
#include "common/held_retry.h"
#include "common/temporary_registry.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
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

constexpr int kControlZ = 26;

bool IsConsole(DWORD standard_handle) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(standard_handle), &mode) != 0;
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

void WriteStandardOutput(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

void ClearTerminal() {
  // What is still buffered belongs above the cleared screen, not on it.
  std::fflush(stdout);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (!GetConsoleScreenBufferInfo(out, &screen)) return;
  const DWORD cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
  const COORD home{0, 0};
  DWORD done = 0;
  FillConsoleOutputCharacterA(out, ' ', cells, home, &done);
  FillConsoleOutputAttribute(out, screen.wAttributes, cells, home, &done);
  SetConsoleCursorPosition(out, home);
}

int ReadStandardInputByte() {
  std::fflush(stdout);
  const int c = std::getchar();
  // Ctrl-Z typed at the console ends the input, as it does for every console program; in
  // input from a file or a pipe it is a byte like any other.
  if (c == kControlZ && StandardInputIsTerminal()) return EOF;
  return c;
}

std::optional<std::string> GetEnvironmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

namespace {

// No file is locked against another program: RA and the sysop's tools may read and replace
// the files while one is open here, as they may on POSIX.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The largest transfer handed to one ReadFile or WriteFile call.
constexpr size_t kMaxTransfer = 1u << 30;

std::string ErrorText(DWORD code) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 ? std::string(text, length) : std::string();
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
  const HANDLE file = CreateFileA(path.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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
  ForEachTemporary([](const char* path) { DeleteFileA(path); });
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
    const DWORD attributes = GetFileAttributesA(directory.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ErrorOf(ERROR_DIRECTORY);
    return {};
  }

  IoStatus Kind(const std::string& path, FileKind& kind) override {
    kind = FileKind::kMissing;
    const DWORD attributes = GetFileAttributesA(path.c_str());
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
    WIN32_FIND_DATAA entry{};
    const HANDLE listing = FindFirstFileA((directory + "*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return LastError();
    do {
      names.emplace_back(entry.cFileName);
    } while (FindNextFileA(listing, &entry));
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
      file = CreateFileA(path.c_str(), DesiredAccess(access), kShareAll, nullptr,
                         mode.create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      return file == INVALID_HANDLE_VALUE ? LastError() : IoStatus{};
    };
    const IoStatus status = mode.fallBack ? open() : WhileHeld(HeldOperation::kOpen, open);
    if (!status.ok()) return status;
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
    const DWORD attributes = GetFileAttributesA(target.c_str());
    const bool target_exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (target_exists && (attributes & FILE_ATTRIBUTE_READONLY)) return ErrorOf(ERROR_ACCESS_DENIED);
    const DWORD kept =
        target_exists ? attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE) : 0;
    const std::string directory = DirectoryOf(target);
    const std::string candidate = directory + TemporaryNameOf(target.substr(directory.size()));
    // Runs of a board take turns under its lock, so a file of this name is a leftover; what
    // cannot be removed, a directory say, is named in the reason, since the target is sound.
    const IoStatus removed = WhileHeld(HeldOperation::kRemove, [&]() -> IoStatus {
      if (DeleteFileA(candidate.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) return {};
      return LastError();
    });
    if (!removed.ok()) return {candidate + ": " + removed.error, removed.code, removed.held};
    // Remembered before it exists, so that a Ctrl-C right after its creation removes it.
    RememberTemporary(candidate);
    // CREATE_NEW fails on any existing name, a link included, so nothing is written through
    // one; a refusal of a new name is no other program's hold, and is not waited for.
    const HANDLE file = CreateFileA(candidate.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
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
          if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
          return LastError();
        },
        to);
    if (!status.ok()) return status;
    ForgetTemporary(from);
    return {};
  }

  // MOVEFILE_WRITE_THROUGH has already flushed each rename; a removal needs nothing more.
  IoStatus SyncDirectory(const std::string&) override { return {}; }

  IoStatus Remove(const std::string& path) override {
    const IoStatus status = WhileHeld(HeldOperation::kRemove, [&]() -> IoStatus {
      return DeleteFileA(path.c_str()) ? IoStatus{} : LastError();
    });
    if (!status.ok()) return status;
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

bool RefusesNewFiles(const IoStatus&) { return false; }

bool IsPermissionRefusal(std::string_view) { return false; }

}  // namespace hg::platform

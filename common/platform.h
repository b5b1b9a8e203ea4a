// What differs between POSIX and Windows, implemented in platform_posix.cpp and
// platform_windows.cpp; nothing else in the code base looks at the platform.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/file_system.h"

namespace hg::platform {

// The separator appended to a directory that does not end in one.
extern const char kDirectorySeparator;
// True for every character that ends a directory in a path.
bool IsDirectorySeparator(char c);

// True for the platform's own way of asking a program for help beyond --help and -h: "/?"
// on Windows, none elsewhere.
bool IsNativeHelpSwitch(std::string_view argument);

// The manual of a program as a text file, where there is no man: on Windows
// "hourgate.txt beside hourgate.exe", as the package puts it; none where the manual pages
// are installed.
std::optional<std::string> TextManualOf(std::string_view program);

// The bytes that end a line on the console.
extern const std::string_view kConsoleLineEnd;
// Whether the console reads bytes from 0x80 up as UTF-8 (POSIX terminals) rather than as
// letters of a code page (the OEM page of a Windows console).
extern const bool kConsoleReadsUtf8;

// Puts standard input and output into the byte-exact mode the console code expects.
void PrepareStandardStreams();
bool StandardInputIsTerminal();
bool StandardOutputIsTerminal();
void WriteStandardOutput(std::string_view bytes);
// Clears a terminal and homes its cursor; called only when standard output is a terminal.
void ClearTerminal();
// One byte of standard input, or -1 at its end.
int ReadStandardInputByte();

// The machine's file system, for one run. On Windows it waits for a file that another
// program holds (common/held_retry.h), on the system's clock; elsewhere no file is held in
// that way and nothing is waited for.
std::unique_ptr<FileSystem> MakeRealFileSystem();
// Windows only, where a test waits on its own clock: defined in platform_windows.cpp alone.
std::unique_ptr<FileSystem> MakeRealFileSystem(WaitClock& clock);

// Whether a replacement's temporary, or its rename over the file, failed because the user may
// not make or replace files in that directory (EACCES, EPERM): a directory that refuses new
// files, or a sticky one where the file is another's. The file may then still be written in
// place. Never on Windows, whose refusals of a replacement are the file's own.
bool RefusesNewFiles(const IoStatus& status);

// Whether the system's reason a failure starts with is that the user may not do it (EACCES,
// EPERM). Never on Windows.
bool IsPermissionRefusal(std::string_view reason);

std::optional<std::string> GetEnvironmentVariable(const std::string& name);

// The directory that a value of the RA variable names. On Windows the value as cmd sets it:
// the blanks that end it go first ("SET RA=C:\RA " keeps the blank), then one pair of
// double quotes around what is left ("SET RA="C:\My BBS"" keeps the quotes); no Windows
// name holds a quote or ends in a blank. Elsewhere the value exactly as given.
std::string DirectoryOfRaValue(std::string value);

}  // namespace hg::platform

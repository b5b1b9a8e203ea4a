// What differs between POSIX and Windows, implemented in platform_posix.cpp and
// platform_windows.cpp; nothing else in the code base looks at the platform.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// Whether the console reads bytes from 0x80 up as UTF-8 (POSIX terminals) rather than being
// handed whole characters (Windows, whose console text is written as wide characters).
extern const bool kConsoleReadsUtf8;

// The path of an existing file with its name as the disk spells it, where the file system
// finds a file by any case of its name (Windows); `path` itself elsewhere, and when the name
// cannot be looked at.
std::string NameOnDisk(const std::string& path);

// The arguments after the program's name: on Windows the wide command line in UTF-8, the
// text the programs hold; elsewhere the bytes given.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Bytes of the board's files as console text: on Windows DOS text, read in the OEM code page
// and given in UTF-8; elsewhere the bytes as they are.
std::string DosText(std::string_view bytes);

// The columns a text takes on the console: its characters on Windows, where the text is
// UTF-8; its bytes elsewhere.
size_t ColumnsOf(std::string_view text);

// Puts standard input and output into the byte-exact mode the console code expects.
void PrepareStandardStreams();
bool StandardInputIsTerminal();
bool StandardOutputIsTerminal();
// Text written to a Windows console is shown as the characters it holds; written to a file or
// a pipe it is given in the ANSI code page.
void WriteStandardOutput(std::string_view bytes);
// As WriteStandardOutput, on standard error, where "\n" ends a line.
void WriteStandardError(std::string_view bytes);
// Clears a terminal and homes its cursor; called only when standard output is a terminal.
void ClearTerminal();
// One byte of standard input, or -1 at its end. On Windows a console's lines are read as the
// characters typed, and redirected input as UTF-8 when a line is valid UTF-8 (a byte order
// mark before the first is dropped), else in the ANSI code page; either is given in UTF-8.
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

// Whether the system's code of a refused operation says that the user may not do it
// (EACCES, EPERM). Never on Windows.
bool IsPermissionRefusal(uint32_t code);

std::optional<std::string> GetEnvironmentVariable(const std::string& name);

// The directory that a value of the RA variable names. On Windows the value as cmd sets it:
// the blanks that end it go first ("SET RA=C:\RA " keeps the blank), then one pair of
// double quotes around what is left ("SET RA="C:\My BBS"" keeps the quotes); no Windows
// name holds a quote or ends in a blank. Elsewhere the value exactly as given.
std::string DirectoryOfRaValue(std::string value);

}  // namespace hg::platform

#pragma once
// What the tool needs from the system beyond the C++ library: reading descriptors, writing
// text to a stream or console, opening files by name, the command line. PlatformPosix.cpp and
// PlatformWindows.cpp provide it.

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace numbrel::cli {

/// Reads at most size bytes from descriptor, as read(2) does: the count, 0 at the end, or -1
/// with errno set.
ssize_t ReadBytes(int descriptor, char* buffer, std::size_t size);

/// Returns true when descriptor is a terminal (on Windows: a console).
bool IsTerminal(int descriptor);

/// Returns true when stream writes to a Windows console, which takes characters, not bytes:
/// text written there is shown as the UTF-16 it stands for, whatever the console's code page,
/// and is not converted by --encoding. Always false elsewhere.
bool IsConsole(std::FILE* stream);

/// Writes text (UTF-8 for a console) to stream; returns false with errno set on failure. A
/// character cut at the end of one write to a console is completed by the next.
bool WriteText(std::FILE* stream, std::string_view text);

/// Opens the file name (UTF-8 on Windows, bytes elsewhere) for reading in binary mode; null
/// with errno set when it cannot be opened.
std::FILE* OpenForReading(const std::string& name);

/// Returns 0 when name can be opened for reading and is no folder, otherwise the errno value
/// that says why not. Nothing is opened.
int CheckReadableName(const std::string& name);

/// Makes standard input and output carry bytes unchanged (Windows turns LF into CR LF in its
/// text mode and ends input at Ctrl-Z).
void PrepareStandardStreams();

/// The arguments after the program name, in UTF-8 on Windows (from the system's UTF-16 command
/// line, whatever the code page), as the bytes given elsewhere.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

#if defined(_WIN32)
/// Splits a Windows command line into its arguments after the program name, by the system's
/// rules (those of CommandLineToArgvW): white space separates, quotes group, 2n backslashes and
/// a quote are n backslashes and a quote that groups, 2n+1 backslashes and a quote are n
/// backslashes and a literal quote, and in a group a quote that follows the closing quote is a
/// literal quote that ends the group. Done here because that function's library (shell32)
/// brings user32 in, and a process with user32 loaded is no longer told when the user logs
/// off or the system shuts down.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line);
#endif

}  // namespace numbrel::cli

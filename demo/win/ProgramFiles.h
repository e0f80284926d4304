#pragma once
// What the Windows demo finds beside it and the programs it starts: its own folder, the files
// it reads (the layout, the samples in the system's code page), and the system's registration
// tool on the control file.

#include <cstddef>
#include <string>
#include <string_view>

namespace numbrel::demo::win {

/// Returns the folder of the running program: without a trailing backslash, except for the
/// root of a drive ("C:\").
std::u16string ApplicationFolder();

/// Reads the whole ordinary file at path into bytes, at most limit bytes. Returns the empty
/// text, or why it could not: the file is missing, is a folder, a device or a pipe, is larger
/// than limit, or cannot be read.
std::u16string ReadWholeFile(const std::u16string& path, std::size_t limit, std::string& bytes);

/// Returns true when an ordinary file is at path, as the platform's directory listing with
/// normal attributes finds it: a folder, a hidden file or a system file counts as missing.
bool IsListedFile(const std::u16string& path);

/// What reading a sample file gave.
struct SampleRead {
  enum class Outcome {
    /// Lines holds the file's lines, each followed by CR LF.
    Read,
    /// No ordinary file is there (IsListedFile).
    Missing,
    /// The file is no text or cannot be read: Problem says why.
    Refused,
  };
  Outcome Result = Outcome::Missing;
  std::u16string Lines;
  std::u16string Problem;
};

/// Reads the sample file at path: text in the system's code page, or UTF-8 when it begins with
/// the UTF-8 byte-order mark (which is dropped) or is valid UTF-8 beyond ASCII
/// (SampleEncodingOf). A file larger than MaxSampleSize, one with a NUL byte or with bytes that
/// are not valid in its encoding is refused whole, as the tool refuses such a sheet.
SampleRead ReadSample(const std::u16string& path);

/// Returns the path of the system's registration tool regsvr32.
std::u16string RegistrationToolPath();

/// Starts the registration tool on controlFile silently (RegistrationCommandLine), its window
/// minimized, and returns at once without waiting for it or looking at its result. Returns
/// false when it could not be started.
bool StartRegistration(const std::u16string& controlFile);

/// Runs the registration tool as StartRegistration does but waits until it has finished, at
/// most timeoutMs milliseconds. Returns true when it ran and reported success.
bool RegisterAndWait(const std::u16string& controlFile, unsigned timeoutMs);

}  // namespace numbrel::demo::win

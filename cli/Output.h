#pragma once
// The tool's result stream: writes that remember their first failure, so that a reader that
// went away (a closed pipe) ends the run quietly and any other failure is reported once.

#include <cstdio>
#include <string_view>

namespace numbrel::cli {

/// Writes to a stream that is not owned. After the first failed write or flush every further
/// call does nothing and returns false.
class Output {
 public:
  explicit Output(std::FILE* stream) : stream_(stream) {}

  /// Writes text; returns false when this or an earlier write failed.
  bool Write(std::string_view text);
  /// Writes text and an LF.
  bool WriteLine(std::string_view text);
  /// Hands the buffered text to the system; returns false on failure.
  bool Flush();

  bool Failed() const { return error_ != 0; }
  /// Returns true when the failure was a closed pipe: the reader has gone.
  bool ReaderGone() const;
  /// Returns the errno value of the failure, 0 while nothing failed.
  int Error() const { return error_; }
  std::FILE* Stream() const { return stream_; }

 private:
  bool Check(bool succeeded);

  std::FILE* stream_;
  int error_ = 0;
};

}  // namespace numbrel::cli

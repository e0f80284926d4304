#include "cli/Output.h"

#include <cerrno>

namespace numbrel::cli {

bool Output::Write(std::string_view text) {
  if (Failed()) return false;
  errno = 0;
  return Check(std::fwrite(text.data(), 1, text.size(), stream_) == text.size());
}

bool Output::WriteLine(std::string_view text) { return Write(text) && Write("\n"); }

bool Output::Flush() {
  if (Failed()) return false;
  errno = 0;
  return Check(std::fflush(stream_) == 0);
}

bool Output::ReaderGone() const { return error_ == EPIPE; }

bool Output::Check(bool succeeded) {
  if (!succeeded) error_ = errno != 0 ? errno : EIO;
  return succeeded;
}

}  // namespace numbrel::cli

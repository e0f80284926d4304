#pragma once
// Sheets in encodings other than UTF-8: their bytes turned into UTF-8 as they are read, and the
// results turned back as they are written, through the C library's iconv (on Windows through
// the system's code pages, EncodingWindows.cpp).

#include <sys/types.h>
#if !defined(_WIN32)
#include <iconv.h>
#endif

#include <cstddef>
#include <string>
#include <string_view>

namespace numbrel::cli {

/// Returns true when name stands for UTF-8 ("UTF-8" or "UTF8", in any letter case), which the
/// tool reads and writes without conversion.
bool IsUtf8Name(std::string_view name);

/// Returns true when iconv converts between name and UTF-8 both ways (on Windows: when name
/// stands for a code page the system has).
bool IsKnownEncoding(const std::string& name);

/// Where the names IsKnownEncoding accepts are listed, for the message about an unknown one.
std::string_view KnownEncodingsHint();

/// Returns true when bytes, which hold a byte beyond ASCII, are valid text in the encoding
/// name: the hint for a sheet that is no UTF-8.
bool ReadsAs(std::string_view bytes, const std::string& name);

#if defined(_WIN32)
/// One conversion between a code page and UTF-8: the code page's characters are whole byte
/// sequences, found as the system's tables say.
class Conversion {
 public:
  Conversion(const std::string& to, const std::string& from);

  bool Valid() const { return codePage_ != 0; }
  /// As the iconv form below: converts from in into out as far as it goes.
  int Convert(const char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft);

 private:
  unsigned codePage_ = 0;
  bool toUtf8_ = true;
};
#else

/// One iconv conversion; the descriptor is closed with the object.
class Conversion {
 public:
  Conversion(const std::string& to, const std::string& from);
  ~Conversion();
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  bool Valid() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }
  /// Converts from in into out as far as it goes, moving both; returns the errno value that
  /// stopped it (E2BIG: out is full, EINVAL: in ends inside a character, EILSEQ: in holds no
  /// text at its front), or 0 when all of in was converted.
  int Convert(const char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft);

 private:
  iconv_t descriptor_;
};
#endif

/// A stream's bytes in another encoding, read as UTF-8.
class DecodingReader {
 public:
  /// descriptor is not owned; encoding must be a known encoding.
  DecodingReader(int descriptor, const std::string& encoding);

  /// Reads at most size bytes of UTF-8 into out, as read(2) does: the count, 0 at the end, or
  /// -1 with errno set (EILSEQ for bytes that are no text in the encoding, or a last character
  /// cut short). Any room of at least one byte takes text: a character longer than the room is
  /// handed out over several reads. Memory stays bounded: bytes are read only when those held
  /// give no text.
  ssize_t Read(char* out, std::size_t size);

 private:
  // Reads more bytes behind those not yet converted; false at the end or on error.
  bool Fill();

  int descriptor_;
  Conversion conversion_;
  std::string pending_;  // bytes read and not yet converted
  std::string spill_;    // converted bytes that did not fit the caller's room
  bool atEnd_ = false;
  int error_ = 0;
};

/// Turns UTF-8 text into another encoding, keeping a character cut at the end of one piece for
/// the next. A character the encoding cannot hold is written as "?".
class Encoder {
 public:
  explicit Encoder(const std::string& encoding);

  /// Appends text, converted, to out.
  void Encode(std::string_view text, std::string& out);

 private:
  Conversion conversion_;
  std::string pending_;
};

}  // namespace numbrel::cli

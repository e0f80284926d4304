#include "demo/win/DemoRules.h"

#include "common/AsciiText.h"
#include "common/SheetRules.h"
#include "common/Unicode.h"

namespace numbrel::demo::win {

bool IsNumbrelClass(std::u16string_view className) {
  return EqualsIgnoringCase(className, NumbrelProgId) || EqualsIgnoringCase(className, NumbrelClassId);
}

std::vector<std::u16string_view> SplitAtCrLf(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  if (text.empty()) return lines;
  for (;;) {
    const std::size_t end = text.find(CrLf);
    lines.push_back(text.substr(0, end));
    if (end == std::u16string_view::npos) break;
    text.remove_prefix(end + CrLf.size());
  }
  return lines;
}

void RunSheet(std::u16string_view text, const LineEvaluator& evaluate, const OutputSink& append) {
  std::u16string line;
  std::u16string piece;
  for (std::u16string_view input : SplitAtCrLf(text)) {
    switch (common::ClassifySheetLine(input)) {
      case common::SheetLineKind::Blank: append(CrLf); continue;
      case common::SheetLineKind::Vanished: continue;
      case common::SheetLineKind::Evaluate: break;
    }
    line.assign(input);
    const std::u16string result = evaluate(line);
    piece.assign(line);
    piece += common::ResultSeparator;
    piece += result;
    piece += CrLf;
    append(piece);
  }
}

std::u16string ToSampleLines(std::u16string_view text) {
  std::u16string lines;
  lines.reserve(text.size() + 2);
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.append(text.substr(start, i - start));
    lines.append(CrLf);
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) {
    lines.append(text.substr(start));
    lines.append(CrLf);
  }
  return lines;
}

std::u16string ToCrLfText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) out += u'\r';
    out += text[i];
  }
  return out;
}

SampleEncoding SampleEncodingOf(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return SampleEncoding::Utf8WithMark;
  bool ascii = true;
  for (const char byte : bytes) {
    if (static_cast<unsigned char>(byte) >= 0x80) {
      ascii = false;
      break;
    }
  }
  // A text in a Chinese code page is hardly ever valid UTF-8; pure ASCII reads the same
  // either way.
  return !ascii && IsValidUtf8(bytes) ? SampleEncoding::Utf8 : SampleEncoding::CodePage;
}

std::string NotTextReason(std::string_view bytes, const LineCheck& isValid, std::string_view invalid) {
  std::size_t lineNumber = 1;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find_first_of("\r\n");
    const std::string_view line = bytes.substr(0, end);
    const std::string where = " in line " + std::to_string(lineNumber);
    if (line.find('\0') != std::string_view::npos) return "binary input (NUL byte)" + where;
    if (!isValid(line)) return std::string(invalid) + where;
    if (end == std::string_view::npos) break;
    const bool crLf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
    bytes.remove_prefix(end + (crLf ? 2 : 1));
    ++lineNumber;
  }
  return {};
}

std::u16string SamplePath(std::u16string_view applicationFolder, std::u16string_view fileN) {
  std::u16string path(applicationFolder);
  path += u'\\';
  path += SampleFolderName;
  path += u'\\';
  path += TrimSpaces(fileN);
  return path;
}

std::u16string PathBesideProgram(std::u16string_view applicationFolder, std::u16string_view name) {
  std::u16string path(applicationFolder);
  if (applicationFolder.size() != 3) path += u'\\';
  path += name;
  return path;
}

std::u16string RegistrationCommandLine(std::u16string_view tool, std::u16string_view controlFile) {
  std::u16string line;
  line += u'"';
  line += tool;
  line += u"\" \"";
  line += controlFile;
  line += u"\" /s";
  return line;
}

}  // namespace numbrel::demo::win

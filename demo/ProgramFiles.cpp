/*
 * Builds the paths of the files beside the program and turns a sample file's bytes into editor
 * lines. ReadSampleText rules out what is no ordinary visible file, reads with the size bound, has
 * NotTextReason check the raw bytes, and only then decodes and splits them through ToSampleLines.
 * The check and the split must end lines alike, or a reported line number would name another line
 * than the editor shows.
 */
#include "demo/ProgramFiles.h"

#include <cerrno>
#include <string_view>

#include <QFile>
#include <QFileInfo>

#include "common/FileAccess.h"
#include "common/Unicode.h"
#include "demo/SheetText.h"

namespace numbrel::demo {

QString SamplePath(const QString& applicationFolder, const QString& sampleName) {
  return applicationFolder + u'/' + SampleFolderName.toString() + u'/' + TrimSpaces(sampleName);
}

namespace {

/// Returns the path of name in folder, which ends with a separator only when it is the root.
QString InFolder(const QString& folder, QStringView name) {
  if (folder.endsWith(u'/')) return folder + name.toString();
  return folder + u'/' + name.toString();
}

}  // namespace

QString ControlFilePath(const QString& applicationFolder) {
  return InFolder(applicationFolder, ControlFileName);
}

QString LayoutFilePath(const QString& applicationFolder) {
  return InFolder(applicationFolder, LayoutFileName);
}

QString ToSampleLines(QStringView text) {
  QString lines;
  // Each line end becomes one break or shrinks to it, and only an unended last line gains one, so
  // one extra character is enough.
  lines.reserve(text.size() + 1);
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines += text.sliced(start, i - start);
    lines += EditorLineBreak;
    // In "a\r\nb" the CR is at 1; stepping to 2 sets start to 3, so the LF does not end an extra
    // empty line.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) {
    lines += text.sliced(start);
    lines += EditorLineBreak;
  }
  return lines;
}

namespace {

/// Returns why text, the bytes of a sample, is no text, naming the line at fault, or the empty
/// text when it is UTF-8 text. Lines end as ToSampleLines ends them.
QString NotTextReason(std::string_view text) {
  qsizetype lineNumber = 1;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    const QString where = QStringLiteral(" in line ") + QString::number(lineNumber);
    // NUL is a valid UTF-8 byte, so it needs a test of its own.
    if (line.find('\0') != std::string_view::npos) return QStringLiteral("binary input (NUL byte)") + where;
    if (!IsValidUtf8(line)) return QStringLiteral("malformed UTF-8") + where;
    if (end == std::string_view::npos) break;
    const bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (crLf ? 2 : 1));
    ++lineNumber;
  }
  return {};
}

}  // namespace

SampleRead ReadSampleText(const QString& path) {
  SampleRead read;
  const QFileInfo info(path);
  if (!info.isFile() || info.isHidden()) return read;
  const files::FileRead file =
      files::ReadRegularFile(QFile::encodeName(path).toStdString(), static_cast<std::size_t>(MaxSampleBytes));
  // The file can vanish after the check above; it then still counts as missing.
  if (file.Error == ENOENT) return read;
  read.Result = SampleRead::Outcome::Refused;
  if (file.Error != 0) {
    read.Problem = QString::fromStdString(file.Reason);
    return read;
  }
  read.Problem = NotTextReason(file.Text);
  if (!read.Problem.isEmpty()) return read;
  read.Result = SampleRead::Outcome::Read;
  read.Lines = ToSampleLines(QString::fromUtf8(file.Text.data(), static_cast<qsizetype>(file.Text.size())));
  return read;
}

}  // namespace numbrel::demo

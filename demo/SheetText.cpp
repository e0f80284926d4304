#include "demo/SheetText.h"

#include <string_view>

#include "common/AsciiText.h"

namespace numbrel::demo {

QString TrimSpaces(QStringView text) {
  const std::u16string_view kept =
      numbrel::TrimSpaces(std::u16string_view(text.utf16(), static_cast<std::size_t>(text.size())));
  return QStringView(kept.data(), static_cast<qsizetype>(kept.size())).toString();
}

QStringList SplitEditorLines(const QString& text) {
  if (text.isEmpty()) return {};
  return text.split(EditorLineBreak);
}

QString StripEarlierResult(const QString& line) {
  const qsizetype marker = line.indexOf(ResultMarker);
  if (marker < 0) return line;
  return TrimSpaces(QStringView(line).first(marker));
}

bool HoldsNothingToEvaluate(QStringView line) {
  // Line breaks never stand inside an editor line, so tabs are all that count as spaces here.
  for (const QChar c : line) {
    if (c != u' ' && c != u'\t') return false;
  }
  return true;
}

QString ResultLine(const QString& line, const QString& result) {
  return line + ResultSeparator.toString() + result;
}

QString ToDisplayText(QString text) {
  return text.replace(QStringLiteral("\r\n"), QString(EditorLineBreak));
}

}  // namespace numbrel::demo

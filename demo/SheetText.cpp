#include "demo/SheetText.h"

namespace numbrel::demo {

QString TrimSpaces(QStringView text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first] == u' ') ++first;
  while (last > first && text[last - 1] == u' ') --last;
  return text.sliced(first, last - first).toString();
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

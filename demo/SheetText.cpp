/*
 * Connects Qt strings to the shared sheet rules, which work on UTF-16 views: a QString is viewed
 * in place, the shared code narrows the view, and what is left is copied into a new QString. In a
 * run over a sheet, SplitEditorLines gives the lines, ClassifySheetLine sorts and narrows each,
 * and ResultLine puts the result behind it.
 */
#include "demo/SheetText.h"

#include <string_view>

#include "common/AsciiText.h"

namespace numbrel::demo {

QString TrimSpaces(QStringView text) {
  const std::u16string_view kept =
      numbrel::TrimSpaces(std::u16string_view(text.utf16(), static_cast<std::size_t>(text.size())));
  return QStringView(kept.data(), static_cast<qsizetype>(kept.size())).toString();
}

namespace {

std::u16string_view View(QStringView text) {
  return {text.utf16(), static_cast<std::size_t>(text.size())};
}

QString ToQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

}  // namespace

QStringList SplitEditorLines(const QString& text) {
  QStringList lines;
  std::u16string_view rest = View(text);
  common::LineEnding ending = common::LineEnding::None;
  while (!rest.empty()) lines.append(ToQString(common::TakeLine(rest, ending)));
  // ending keeps how the last line ended: "1\n" gives "1" and an empty line, "1" just itself.
  if (ending != common::LineEnding::None) lines.append(QString());
  return lines;
}

common::SheetLineKind ClassifySheetLine(QString& line) {
  std::u16string_view kept = View(line);
  const common::SheetLineKind kind = common::ClassifySheetLine(kept);
  // kept points into line's own storage, so the copy must be made before line is assigned.
  if (kind == common::SheetLineKind::Evaluate) line = ToQString(kept);
  return kind;
}

QString ResultLine(const QString& line, const QString& result) {
  return line + ResultSeparator.toString() + result;
}

QString ToDisplayText(QString text) {
  return text.replace(QStringLiteral("\r\n"), QString(EditorLineBreak));
}

}  // namespace numbrel::demo

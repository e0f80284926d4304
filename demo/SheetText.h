#pragma once
// The text work of the evaluate-all command: splitting the editor's text into lines, removing
// the results an earlier run wrote behind them, and composing the output lines, by the sheet
// rules the tool follows too (common/SheetRules.h).

#include <QString>
#include <QStringList>
#include <QStringView>

#include "common/SheetRules.h"

namespace numbrel::demo {

/// The marker that stands before each result written into the editor.
inline constexpr QStringView ResultMarker(common::ResultMarker.data(),
                                          static_cast<qsizetype>(common::ResultMarker.size()));
/// What stands between a line and its result: twelve spaces, then the marker.
inline constexpr QStringView ResultSeparator(
    common::ResultSeparator.data(), static_cast<qsizetype>(common::ResultSeparator.size()));

/// The editor's line break: its lines are the blocks of its plain text.
inline constexpr QChar EditorLineBreak = u'\n';

/// Returns text without its leading and trailing spaces (U+0020 only; tabs stay).
QString TrimSpaces(QStringView text);

/// Splits the editor's text at every line break (CR LF counts as one). A text that ends with a
/// line break gives a last, empty line, as the editor shows it; the empty text gives no lines.
QStringList SplitEditorLines(const QString& text);

/// Sorts one line of the editor by the sheet rules (common::ClassifySheetLine); a line to
/// evaluate is narrowed to what is evaluated, without an earlier result.
common::SheetLineKind ClassifySheetLine(QString& line);

/// Returns the output line for line and its result, without a line break.
QString ResultLine(const QString& line, const QString& result);

/// Returns text with every CR LF pair turned into a line break as the window shows it.
QString ToDisplayText(QString text);

}  // namespace numbrel::demo

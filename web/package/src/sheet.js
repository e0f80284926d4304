// The rules of a sheet, as the command-line tool and the demo window keep them: how a text
// splits into lines, which lines are evaluated, and how a result is written behind its line so
// that the output is a sheet again.

/** The marker before each result written into a sheet. */
export const resultMarker = "'结果为:";
/** What stands between a line and its result: twelve spaces, then the marker. */
export const resultSeparator = " ".repeat(12) + resultMarker;

/**
 * Splits text into lines: a line ends at LF, CR LF counts as one ending; a last line without LF
 * is a line too, and text that ends with a line end has no line after it. Each entry is
 * { text, ending } with ending "", "\n" or "\r\n".
 */
export function splitLines(text) {
  const lines = [];
  let start = 0;
  while (start < text.length) {
    const lf = text.indexOf("\n", start);
    if (lf < 0) {
      lines.push({ text: text.slice(start), ending: "" });
      break;
    }
    const crLf = lf > start && text.charCodeAt(lf - 1) === 13;
    lines.push({ text: text.slice(start, crLf ? lf - 1 : lf), ending: crLf ? "\r\n" : "\n" });
    start = lf + 1;
  }
  return lines;
}

function isBlank(line) {
  for (let i = 0; i < line.length; ++i) if (line.charCodeAt(i) !== 32) return false;
  return true;
}

function trimSpaces(text) {
  let start = 0;
  let end = text.length;
  while (start < end && text.charCodeAt(start) === 32) ++start;
  while (end > start && text.charCodeAt(end - 1) === 32) --end;
  return text.slice(start, end);
}

/** The part of line before an earlier run's result, trimmed of spaces, or line itself. */
export function stripEarlierResult(line) {
  const marker = line.indexOf(resultMarker);
  return marker < 0 ? line : trimSpaces(line.slice(0, marker));
}

function holdsNothingToEvaluate(line) {
  for (let i = 0; i < line.length; ++i) {
    const c = line.charCodeAt(i);
    if (c === 13 && line.charCodeAt(i + 1) === 10) {
      ++i;
    } else if (c !== 32 && c !== 9) {
      return false;
    }
  }
  return true;
}

/**
 * Sorts one line of a sheet: { kind: "blank" } for an empty line or spaces only (its output line
 * is empty, it is not evaluated), { kind: "vanished" } when nothing but spaces, tabs and CR LF
 * pairs remains once an earlier result is cut off (no output line), or { kind: "evaluate",
 * text } with the text to evaluate.
 */
export function classifyLine(line) {
  if (isBlank(line)) return { kind: "blank" };
  const text = stripEarlierResult(line);
  return holdsNothingToEvaluate(text) ? { kind: "vanished" } : { kind: "evaluate", text };
}

/**
 * Evaluates a sheet as the tool does: the variables are cleared first, then every line is
 * sorted and evaluated in turn (a byte-order mark in front is skipped). Returns one row per input line: { kind, ending } and, for an
 * evaluated line, the fields of engine.eval (expression is the line as the engine left it).
 */
export function evaluateSheet(engine, text) {
  engine.clear();
  // A byte-order mark in front is no part of the first line.
  return splitLines(text.charCodeAt(0) === 0xfeff ? text.slice(1) : text).map(({ text: line, ending }) => {
    const sorted = classifyLine(line);
    if (sorted.kind !== "evaluate") return { kind: sorted.kind, ending };
    return { kind: "evaluate", ending, ...engine.eval(sorted.text) };
  });
}

/** The tool's output of evaluated rows: each line, twelve spaces, the marker and its result. */
export function sheetOutput(rows) {
  let out = "";
  for (const row of rows) {
    if (row.kind === "vanished") continue;
    if (row.kind === "evaluate") out += row.expression + resultSeparator + row.result;
    out += row.ending === "\r\n" ? "\r\n" : "\n";
  }
  return out;
}

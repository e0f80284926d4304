// Types of the numbrel package (both entries, node and browser).

/** A message box of an evaluation's first error. */
export interface Message {
  caption: string;
  text: string;
}

/** What one evaluated line gives. */
export interface Evaluation {
  /** The result text: a number, "0", "Inf", "-Inf", "Error", "Numbrel Note Line", or "". */
  result: string;
  /** The numeric result (0 after an error; unchanged by a blank line). */
  value: number;
  /** The code of the last error raised (0 to 9), -1 for none: the control's ErrorNumber. */
  errorNumber: number;
  /** The code of the first error raised, the one a message box shows; -1 for none. */
  firstError: number;
  /** The text at which the first error was raised, where the engine knows it; else "". */
  errorDetail: string;
  /** The line as the engine left it: normalized, an expression's comment cut off. */
  expression: string;
  /** The message boxes of this evaluation (one at most, while errorShowEnabled is true). */
  messages: Message[];
}

/** An error of the engine's C interface; status is its NB_STATUS_ code. */
export class NumbrelError extends Error {
  status: number;
}

export class Engine {
  /** Evaluates one line. Throws TypeError for a line that is not a string or holds NUL. */
  eval(line: string): Evaluation;
  /** Gives the variable the finite value, creating it when new; NumbrelError when refused. */
  set(name: string, value: number): void;
  /** The variable's value, or undefined when the table holds none of that name. */
  get(name: string): number | undefined;
  /** The variables in the order of their creation. */
  readonly variables: Array<[name: string, value: number]>;
  /** The listing of the variables, as the control's VarsList gives it. */
  readonly varsList: string;
  /** Empties the variable table. */
  clear(): void;
  /** Decimal places every result is rounded to when 0 to 22; -1 at first. A 32-bit integer. */
  approximateBit: number;
  /** Whether the first error of an evaluation gives a message box; true at first. */
  errorShowEnabled: boolean;
  /** The caption of the message boxes; an empty one or spaces only give blankCaption. */
  errorWindowCaption: string;
  /** The language of the message boxes and of the default caption. */
  messageLanguage: "zh" | "en";
  /** The message boxes of the last evaluation. */
  readonly messages: Message[];
  /**
   * Adds a function that expressions call by name with min to max arguments (max Infinity: no
   * upper bound). A function that throws or returns no number fails (error 5).
   */
  define(name: string, fn: (...args: number[]) => number, counts?: { min?: number; max?: number }): void;
  /** Releases the engine at once (otherwise the garbage collector does). */
  dispose(): void;
}

/** Makes an engine; the WebAssembly module is loaded by the first call. */
export function createEngine(): Promise<Engine>;
/** The engine library's version, such as "3.05". */
export function version(): Promise<string>;
/** The message of error code 0 to 9 (-1: the default caption), or undefined. */
export function messageText(code: number, language?: "zh" | "en"): Promise<string | undefined>;

/** Browser entry only: where numbrel-core.wasm is fetched from. */
export function setWasmUrl(url: string | URL): void;

/** The caption that an empty caption, or one of spaces only, is replaced by. */
export const blankCaption: string;
export const resultMarker: string;
export const resultSeparator: string;
export function splitLines(text: string): Array<{ text: string; ending: "" | "\n" | "\r\n" }>;
export function stripEarlierResult(line: string): string;
export function classifyLine(line: string):
  | { kind: "blank" }
  | { kind: "vanished" }
  | { kind: "evaluate"; text: string };

export type SheetRow =
  | { kind: "blank" | "vanished"; ending: string }
  | ({ kind: "evaluate"; ending: string } & Evaluation);
/** Evaluates a sheet as the tool does: variables cleared, then every line by the sheet rules. */
export function evaluateSheet(engine: Engine, text: string): SheetRow[];
/** The tool's output text of evaluated rows. */
export function sheetOutput(rows: SheetRow[]): string;

// The Numbrel sheet page: an editor whose every line shows its result beside it, evaluated in
// the page by the engine in WebAssembly with the sheet rules of the command-line tool.

import { EditorState, RangeSetBuilder, StateEffect, StateField } from "@codemirror/state";
import {
  Decoration, EditorView, WidgetType, drawSelection, highlightActiveLine, highlightActiveLineGutter,
  keymap, lineNumbers,
} from "@codemirror/view";
import { defaultKeymap, history, historyKeymap, insertNewline } from "@codemirror/commands";
import { classifyLine, createEngine, evaluateSheet, messageText, sheetOutput } from "numbrel";

import simpleSample from "../../demo/sample/simple.txt";
import complexSample from "../../demo/sample/complex.txt";

const welcome = [
  "' Numbrel: 每行一个表达式，结果显示在行后 (one expression a line, its result beside it)",
  "r=2.5 '半径 radius",
  "area=pi*r^2",
  "２＋３*４ '全角 full-width",
  "sqrt(area/pi)",
  "",
].join("\n");

const $ = (id) => document.getElementById(id);
const statusLine = $("status");

// ---- results beside their lines ---------------------------------------------------------------

class ResultWidget extends WidgetType {
  constructor(row, message) {
    super();
    this.result = row.result;
    this.error = row.firstError;
    this.detail = row.errorDetail;
    this.message = message;
  }

  eq(other) {
    return other.result === this.result && other.error === this.error && other.detail === this.detail &&
      other.message.text === this.message.text;
  }

  toDOM() {
    const box = document.createElement("span");
    box.className = "nb-result";
    const value = document.createElement("span");
    value.className = this.result === "Error" ? "nb-value nb-failed" : this.result === "Numbrel Note Line" ? "nb-value nb-note" : "nb-value";
    value.textContent = this.result;
    box.append(value);
    if (this.error >= 0) {
      const error = document.createElement("span");
      error.className = "nb-error";
      error.dataset.code = String(this.error);
      error.textContent = `${this.message.language === "en" ? "Error" : "错误"} ${this.error}: ${this.message.text}`;
      if (this.detail) error.title = this.detail;
      box.append(error);
    }
    return box;
  }

  ignoreEvent() {
    return false;
  }
}

const setResults = StateEffect.define();
const results = StateField.define({
  create: () => Decoration.none,
  update(decorations, transaction) {
    decorations = decorations.map(transaction.changes);
    for (const effect of transaction.effects) if (effect.is(setResults)) decorations = effect.value;
    return decorations;
  },
  provide: (field) => EditorView.decorations.from(field),
});

// ---- the engine and the sheet -----------------------------------------------------------------

const state = {
  engine: null,
  messages: { zh: [], en: [] },
  rows: [],
  lastMilliseconds: 0,
  pending: 0,
  lineEnding: "\n",
};

// The message of an error code in the language of the message boxes.
function messageOf(code) {
  const language = state.engine.messageLanguage;
  return { language, text: state.messages[language][code] ?? "" };
}

// Evaluates every line of the editor (the variables cleared first, as the tool does) and shows
// the results, the variables and the message box of the line with the cursor.
function evaluate(view) {
  state.pending = 0;
  const { engine } = state;
  if (engine === null) return;
  const doc = view.state.doc;
  const started = performance.now();
  engine.clear();
  const rows = new Array(doc.lines);
  const builder = new RangeSetBuilder();
  let errors = 0;
  for (let number = 1; number <= doc.lines; ++number) {
    const line = doc.line(number);
    const sorted = classifyLine(line.text);
    if (sorted.kind !== "evaluate") {
      rows[number - 1] = { kind: sorted.kind };
      continue;
    }
    const row = engine.eval(sorted.text);
    row.kind = "evaluate";
    rows[number - 1] = row;
    if (row.firstError >= 0) ++errors;
    builder.add(line.to, line.to, Decoration.widget({ widget: new ResultWidget(row, messageOf(row.firstError)), side: 1 }));
  }
  state.rows = rows;
  view.dispatch({ effects: setResults.of(builder.finish()) });
  showVariables(engine.varsList);
  showMessageBox(view);
  // The whole of it: the lines evaluated, their results handed to the editor, the panels.
  state.lastMilliseconds = performance.now() - started;
  statusLine.textContent = `${doc.lines} 行 lines · ${errors} 个错误 errors · ${state.lastMilliseconds.toFixed(1)} ms`;
  document.body.dataset.evaluated = String(Number(document.body.dataset.evaluated ?? 0) + 1);
}

// Evaluates soon: at once for a short sheet, after a pause in typing for a long one, so that
// bursts of keys give one evaluation.
function schedule(view) {
  if (state.pending !== 0) clearTimeout(state.pending);
  const delay = view.state.doc.lines > 2000 ? 60 : 0;
  state.pending = setTimeout(() => evaluate(view), delay);
}

function showVariables(listing) {
  const body = $("vars").tBodies[0];
  const rows = [];
  for (const entry of listing.split("\r\n")) {
    if (entry === "") continue;
    const [name, , value] = entry.split("\t");
    const row = document.createElement("tr");
    const nameCell = document.createElement("td");
    nameCell.textContent = name;
    const valueCell = document.createElement("td");
    valueCell.textContent = value;
    row.append(nameCell, valueCell);
    rows.push(row);
  }
  body.replaceChildren(...rows);
  $("vars-empty").hidden = rows.length > 0;
}

// The message box of the line with the cursor, while ErrorShowEnabled is on.
function showMessageBox(view) {
  const box = $("message-box");
  const line = view.state.doc.lineAt(view.state.selection.main.head).number;
  const row = state.rows[line - 1];
  const message = row?.messages?.[0];
  box.hidden = message === undefined;
  if (message !== undefined) {
    $("message-caption").textContent = message.caption;
    $("message-text").textContent = message.text.replace(/\r\n/g, "\n");
  }
}

// ---- the sheet in the address ---------------------------------------------------------------

function toBase64Url(bytes) {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

function fromBase64Url(text) {
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

async function pipe(bytes, stream) {
  const out = new Blob([bytes]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(out).arrayBuffer());
}

async function encodeSheet(text) {
  const bytes = new TextEncoder().encode(text);
  if (typeof CompressionStream !== "function") return `t=${encodeURIComponent(text)}`;
  return `z=${toBase64Url(await pipe(bytes, new CompressionStream("deflate")))}`;
}

async function decodeSheet(params) {
  if (params.has("z") && typeof DecompressionStream === "function") {
    return new TextDecoder().decode(await pipe(fromBase64Url(params.get("z")), new DecompressionStream("deflate")));
  }
  return params.get("t");
}

let addressTimer = 0;
let addressVersion = 0;
function keepInAddress(view) {
  clearTimeout(addressTimer);
  addressTimer = setTimeout(async () => {
    const version = ++addressVersion;
    const params = new URLSearchParams();
    const { engine } = state;
    if (engine.approximateBit !== -1) params.set("ab", String(engine.approximateBit));
    if (!engine.errorShowEnabled) params.set("show", "0");
    if (engine.messageLanguage !== "zh") params.set("lang", engine.messageLanguage);
    if (engine.errorWindowCaption !== state.defaultCaption[engine.messageLanguage]) params.set("cap", engine.errorWindowCaption);
    const sheet = await encodeSheet(view.state.doc.toString());
    if (version !== addressVersion) return;
    const hash = `#${params.toString()}${params.size > 0 ? "&" : ""}${sheet}`;
    window.history.replaceState(null, "", hash);
  }, 250);
}

async function readAddress() {
  const params = new URLSearchParams(location.hash.slice(1));
  let sheet = null;
  try {
    sheet = await decodeSheet(params);
  } catch {
    statusLine.textContent = "地址中的表无法读取 The sheet in the address cannot be read";
  }
  return { params, sheet };
}

// ---- files and the clipboard ------------------------------------------------------------------

function decodeFile(bytes) {
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    // What Chinese Windows systems write.
    return new TextDecoder("gbk").decode(bytes);
  }
}

function setSheet(view, text) {
  state.lineEnding = text.includes("\r\n") ? "\r\n" : "\n";
  const normalized = text.replace(/^\uFEFF/, "").replace(/\r\n/g, "\n");
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: normalized }, selection: { anchor: 0 } });
}

function sheetText(view) {
  const text = view.state.doc.toString();
  return state.lineEnding === "\r\n" ? text.replace(/\n/g, "\r\n") : text;
}

function save(view) {
  const blob = new Blob([sheetText(view)], { type: "text/plain;charset=utf-8" });
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = "sheet.txt";
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  return true;
}

async function copyResults(view) {
  // The same sheet evaluated again leaves the engine as the editor shows it.
  const output = sheetOutput(evaluateSheet(state.engine, sheetText(view)));
  try {
    await navigator.clipboard.writeText(output);
    statusLine.textContent = "结果已复制 Results copied";
  } catch {
    const area = document.createElement("textarea");
    area.value = output;
    document.body.append(area);
    area.select();
    const copied = document.execCommand("copy");
    area.remove();
    statusLine.textContent = copied ? "结果已复制 Results copied" : "无法复制 Cannot copy";
  }
  return true;
}

function open() {
  $("file").click();
  return true;
}

// ---- settings ---------------------------------------------------------------------------------

function applySetting(view, apply) {
  try {
    apply();
  } catch (error) {
    statusLine.textContent = error.message;
    return;
  }
  schedule(view);
  keepInAddress(view);
}

function wireSettings(view) {
  const { engine } = state;
  const places = $("approximate-bit");
  const show = $("error-show");
  const caption = $("error-caption");
  const language = $("language");
  places.value = String(engine.approximateBit);
  show.checked = engine.errorShowEnabled;
  caption.value = engine.errorWindowCaption;
  language.value = engine.messageLanguage;
  places.addEventListener("input", () => {
    const value = Number(places.value);
    const valid = places.value.trim() !== "" && Number.isInteger(value) && value >= -2147483648 && value <= 2147483647;
    places.setAttribute("aria-invalid", String(!valid));
    if (valid) applySetting(view, () => { engine.approximateBit = value; });
  });
  show.addEventListener("change", () => applySetting(view, () => { engine.errorShowEnabled = show.checked; }));
  caption.addEventListener("input", () => applySetting(view, () => { engine.errorWindowCaption = caption.value; }));
  language.addEventListener("change", () => applySetting(view, () => {
    engine.messageLanguage = language.value;
    caption.value = engine.errorWindowCaption;
  }));
}

function applyAddressSettings(params) {
  const { engine } = state;
  try {
    if (params.has("lang")) engine.messageLanguage = params.get("lang");
    if (params.has("ab")) engine.approximateBit = Number(params.get("ab"));
    if (params.has("show")) engine.errorShowEnabled = params.get("show") !== "0";
    if (params.has("cap")) engine.errorWindowCaption = params.get("cap");
  } catch {
    // A setting the address gives wrongly keeps its default.
  }
}

// ---- start ------------------------------------------------------------------------------------

async function start() {
  const keys = [
    { key: "Mod-s", run: save, preventDefault: true },
    { key: "Mod-o", run: open, preventDefault: true },
    { key: "Mod-Shift-e", run: (view) => { copyResults(view); return true; }, preventDefault: true },
    // A sheet's lines stand each on their own: a new line starts without indentation.
    { key: "Enter", run: insertNewline },
  ];
  const view = new EditorView({
    parent: $("editor"),
    state: EditorState.create({
      doc: "",
      extensions: [
        lineNumbers(), highlightActiveLineGutter(), highlightActiveLine(), drawSelection(), history(),
        EditorState.lineSeparator.of("\n"),
        EditorView.lineWrapping,
        EditorView.contentAttributes.of({ "aria-label": "Sheet: one expression a line", spellcheck: "false", autocapitalize: "off", autocorrect: "off" }),
        keymap.of([...keys, ...defaultKeymap, ...historyKeymap]),
        results,
        EditorView.updateListener.of((update) => {
          if (update.docChanged) {
            schedule(update.view);
            keepInAddress(update.view);
          } else if (update.selectionSet) {
            showMessageBox(update.view);
          }
        }),
      ],
    }),
  });
  document.addEventListener("keydown", (event) => {
    if (view.hasFocus || !(event.ctrlKey || event.metaKey)) return;
    const key = event.key.toLowerCase();
    if (key === "s" && !event.shiftKey) save(view);
    else if (key === "o" && !event.shiftKey) open();
    else if (key === "e" && event.shiftKey) copyResults(view);
    else return;
    event.preventDefault();
  });

  try {
    state.engine = await createEngine();
    for (const language of ["zh", "en"]) {
      state.messages[language] = await Promise.all(Array.from({ length: 10 }, (_, code) => messageText(code, language)));
    }
    state.defaultCaption = { zh: await messageText(-1, "zh"), en: await messageText(-1, "en") };
  } catch (error) {
    statusLine.textContent = `引擎无法加载 The engine cannot be loaded: ${error.message}`;
    throw error;
  }

  const { params, sheet } = await readAddress();
  applyAddressSettings(params);
  wireSettings(view);
  setSheet(view, sheet ?? welcome);

  $("load-simple").addEventListener("click", () => { setSheet(view, simpleSample); view.focus(); });
  $("load-complex").addEventListener("click", () => { setSheet(view, complexSample); view.focus(); });
  $("open").addEventListener("click", open);
  $("save").addEventListener("click", () => save(view));
  $("copy").addEventListener("click", () => copyResults(view));
  $("file").addEventListener("change", async () => {
    const file = $("file").files[0];
    if (file === undefined) return;
    setSheet(view, decodeFile(new Uint8Array(await file.arrayBuffer())));
    $("file").value = "";
    view.focus();
  });

  // For scripts and checks: the sheet, its rows and the time of the last evaluation.
  window.numbrelPage = {
    getSheet: () => sheetText(view),
    setSheet: (text) => setSheet(view, text),
    evaluateNow: () => { evaluate(view); return state.lastMilliseconds; },
    rows: () => state.rows.map((row) => (row.kind === "evaluate"
      ? { kind: row.kind, result: row.result, firstError: row.firstError, errorNumber: row.errorNumber, expression: row.expression }
      : { kind: row.kind })),
    output: () => sheetOutput(evaluateSheet(state.engine, sheetText(view))),
    get lastMilliseconds() { return state.lastMilliseconds; },
  };
  view.focus();
  document.body.dataset.ready = "true";

  if ("serviceWorker" in navigator && window.isSecureContext) {
    navigator.serviceWorker.register("sw.js").catch(() => {});
  }
}

start();

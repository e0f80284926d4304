// The sheet page in headless Chromium, served from a loopback address: typed lines of every
// kind and each line's result, error code, message box and the variables against the native
// command-line tool; a setting; a sample sheet; the sheet found again after a reload from the
// page's address; no console errors; screenshots.

import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdir, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { after, before, test } from "node:test";

import { chromium } from "playwright-core";

import { nativeSession, packageDir, repository, tool } from "../package/tests/native.js";
import { serve } from "../serve.mjs";

const site = process.env.NUMBREL_SITE_DIR ?? path.join(repository, "build/web/site");
const shots = path.join(repository, "build/web");

function findChromium() {
  if (process.env.NUMBREL_CHROMIUM) return process.env.NUMBREL_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {
      // not on PATH
    }
  }
  throw new Error("no chromium on PATH (set NUMBREL_CHROMIUM)");
}

let served;
let browser;
let work;
const problems = [];

before(async () => {
  assert.ok(existsSync(path.join(site, "index.html")), `no page in ${site}: run tools/web-build`);
  served = await serve(site);
  browser = await chromium.launch({
    executablePath: findChromium(),
    timeout: 60_000,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
  work = await mkdtemp(path.join(os.tmpdir(), "numbrel-page-"));
  await mkdir(shots, { recursive: true });
});

after(async () => {
  await browser?.close();
  served?.server.close();
  if (work) await rm(work, { recursive: true, force: true });
});

// A page that records every console error and uncaught exception into problems.
async function openPage(url = served.url, viewport = { width: 1280, height: 1800 }) {
  const page = await browser.newPage({ viewport });
  page.setDefaultTimeout(20_000);
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(`console: ${message.text()}`);
  });
  page.on("pageerror", (error) => problems.push(`page: ${error.message}`));
  await page.goto(url);
  await page.waitForSelector("body[data-ready=true]");
  return page;
}

// Waits until the page has evaluated its sheet after the last change.
async function settled(page) {
  let seen = await page.evaluate(() => document.body.dataset.evaluated);
  for (;;) {
    await page.waitForTimeout(150);
    const now = await page.evaluate(() => document.body.dataset.evaluated);
    if (now === seen) return;
    seen = now;
  }
}

// What the editor shows: per line, its text and the result widget's value and error code.
function shownLines(page) {
  return page.$$eval(".cm-content .cm-line", (lines) => lines.map((line) => {
    const widget = line.querySelector(".nb-result");
    const value = widget?.querySelector(".nb-value")?.textContent ?? null;
    const code = widget?.querySelector(".nb-error")?.dataset.code;
    const text = [...line.childNodes].filter((node) => !(node instanceof Element && node.classList.contains("nb-result")))
      .map((node) => node.textContent).join("");
    return { text, value, code: code === undefined ? -1 : Number(code) };
  }));
}

const shownVariables = (page) => page.$$eval("#vars tbody tr", (rows) => rows.map((row) => [...row.cells].map((cell) => cell.textContent)));

// The tool's output; status 1 tells that a line gave an error.
function runTool(args) {
  const run = spawnSync(tool, args, { encoding: "utf8", timeout: 60_000 });
  if (run.error) throw run.error;
  if (run.status !== 0 && run.status !== 1) throw new Error(`numbrel ${args.join(" ")}: status ${run.status}: ${run.stderr}`);
  return run.stdout;
}

const resultOf = (line) => line.slice(line.lastIndexOf("'结果为:") + "'结果为:".length);

// The native tool's answers for a sheet: per input line, its output line's result (null for a
// blank line) and the first error's code and message box; the variable listing after it.
async function nativeAnswers(sheet, options = []) {
  const file = path.join(work, "sheet.txt");
  await writeFile(file, sheet);
  const lines = runTool(["-q", "--vars", ...options, file]).split("\n").map((line) => line.replace(/\r$/, ""));
  const inputs = sheet.split("\n").map((line) => line.replace(/\r$/, ""));
  if (sheet.endsWith("\n")) inputs.pop();
  const results = inputs.map((_, i) => (lines[i].includes("'结果为:") ? resultOf(lines[i]) : null));
  // The editor shows the empty line after a last line end, which the tool does not read.
  const editorResults = sheet.endsWith("\n") ? [...results, null] : results;
  const variables = lines.slice(inputs.length).filter((line) => line !== "").map((line) => {
    const [name, , value] = line.split("\t");
    return [name, value];
  });
  const requests = [{ op: "clear" }];
  for (let i = 0; i < options.length; i += 2) {
    if (options[i] === "-a") requests.push({ op: "set", name: "ApproximateBit", value: Number(options[i + 1]) });
  }
  const evaluated = inputs.filter((_, i) => results[i] !== null);
  for (const line of evaluated) requests.push({ op: "eval", exp: line.replace(/ *'结果为:.*/, "") });
  const replies = (await nativeSession(requests)).slice(requests.length - evaluated.length);
  let next = 0;
  const boxes = results.map((result) => (result === null ? null : replies[next++]));
  const firstError = (reply) => (reply === null ? -1 : reply.first_error ?? (reply.messages[0] ? Number(/：(\d)/.exec(reply.messages[0].text)[1]) : -1));
  return { results: editorResults, variables, codes: editorResults.map((_, i) => firstError(boxes[i] ?? null)), boxes };
}

// Every line of the sheet, as typed: plain, full-width, an assignment and its use, a comment,
// and a line raising each error code first but 3, which needs a lone CR (a loaded file's).
const typed = [
  "1+1", "１＋２＊３", "a=5 '为变量赋值", "a*2", "'只有注释", "", "b=a^2+1", "1+", "((1)", "\t'x",
  "1a=2", "sqrt(-1)", "10^400", "pi=3", "$5", "0^-1", "2/3",
];

test("typed lines show the native tool's results, first errors and variables", async () => {
  const page = await openPage();
  await page.click(".cm-content");
  await page.keyboard.press("Control+A");
  await page.keyboard.press("Backspace");
  for (const [i, line] of typed.entries()) {
    if (line.includes("\t")) await page.keyboard.insertText(line);
    else await page.keyboard.type(line);
    if (i < typed.length - 1) await page.keyboard.press("Enter");
  }
  await settled(page);
  const sheet = await page.evaluate(() => window.numbrelPage.getSheet());
  assert.equal(sheet, typed.join("\n"));
  const native = await nativeAnswers(sheet);
  const shown = await shownLines(page);
  assert.equal(shown.length, typed.length);
  for (const [i, line] of shown.entries()) {
    assert.equal(line.value, native.results[i], `line ${i + 1} ${JSON.stringify(typed[i])}: result`);
    assert.equal(line.code, native.codes[i], `line ${i + 1} ${JSON.stringify(typed[i])}: error code`);
  }
  // Nine codes, each the first error of one line.
  assert.deepEqual([...new Set(shown.map((line) => line.code).filter((code) => code >= 0))].sort(), [0, 1, 2, 4, 5, 6, 7, 8, 9]);
  assert.deepEqual(await shownVariables(page), native.variables);

  // The message box of the line with the cursor: the first error's caption and text.
  const sqrtLine = typed.indexOf("sqrt(-1)");
  await page.click(`.cm-content .cm-line:nth-child(${sqrtLine + 1})`);
  await page.waitForSelector("#message-box:not([hidden])");
  assert.equal(await page.textContent("#message-caption"), native.boxes[sqrtLine].messages[0].caption);
  assert.equal(await page.textContent("#message-text"), native.boxes[sqrtLine].messages[0].text.replace(/\r\n/g, "\n"));
  await page.setViewportSize({ width: 1280, height: 720 });
  await page.waitForTimeout(200);
  await page.screenshot({ path: path.join(shots, "screenshot-typed.png") });
  await page.setViewportSize({ width: 1280, height: 1800 });

  // ErrorShowEnabled off: no message box, the line still shows its error.
  await page.uncheck("#error-show");
  await settled(page);
  await page.click(`.cm-content .cm-line:nth-child(${sqrtLine + 1})`);
  assert.equal(await page.isHidden("#message-box"), true);
  assert.equal((await shownLines(page))[sqrtLine].code, native.codes[sqrtLine]);
  await page.check("#error-show");

  // ApproximateBit 2: every line as the tool gives it with -a 2.
  await page.fill("#approximate-bit", "2");
  await settled(page);
  const rounded = await nativeAnswers(sheet, ["-a", "2"]);
  assert.deepEqual((await shownLines(page)).map((line) => line.value), rounded.results);
  assert.notDeepEqual(rounded.results, native.results);
  await page.fill("#approximate-bit", "-1");
  await settled(page);

  // English messages: the line's error and its message box as the package gives them in node.
  await page.selectOption("#language", "en");
  await settled(page);
  const numbrel = await import(pathToFileURL(path.join(packageDir, "index.node.js")).href);
  const english = await numbrel.createEngine();
  english.messageLanguage = "en";
  const box = english.eval("sqrt(-1)").messages[0];
  await page.click(`.cm-content .cm-line:nth-child(${sqrtLine + 1})`);
  assert.equal(await page.textContent("#message-caption"), box.caption);
  assert.equal(await page.textContent("#message-text"), box.text.replace(/\r\n/g, "\n"));
  assert.equal(await page.textContent(`.cm-content .cm-line:nth-child(${sqrtLine + 1}) .nb-error`),
    `Error 5: ${await numbrel.messageText(5, "en")}`);
  assert.notEqual(box.text, native.boxes[sqrtLine].messages[0].text);
  english.dispose();
  await page.selectOption("#language", "zh");
  await settled(page);

  // A file with CR LF endings and a lone CR inside a line, which raises code 3; saved again as
  // it was loaded.
  const file = "x=1.5\r\n1+\r2\r\nx*2 '注释\r\n";
  await page.setInputFiles("#file", { name: "sheet.txt", mimeType: "text/plain", buffer: Buffer.from(file) });
  await page.waitForFunction((text) => window.numbrelPage.getSheet() === text, file);
  await settled(page);
  const loaded = await nativeAnswers(file);
  const shownLoaded = await shownLines(page);
  assert.deepEqual(shownLoaded.map((line) => line.value), loaded.results);
  assert.deepEqual(shownLoaded.map((line) => line.code), loaded.codes);
  assert.equal(shownLoaded[1].code, 3);
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save")]);
  assert.equal(await readFile(await download.path(), "utf8"), file);

  // Keyboard only: Ctrl+S saves and Ctrl+O opens from the editor; Tab leaves the editor for the
  // settings, whose value a key changes.
  await page.click(".cm-content");
  const [saved] = await Promise.all([page.waitForEvent("download"), page.keyboard.press("Control+S")]);
  assert.equal(await readFile(await saved.path(), "utf8"), file);
  await Promise.all([page.waitForEvent("filechooser"), page.keyboard.press("Control+O")]);
  await page.click(".cm-content");
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.id), "approximate-bit");
  await page.keyboard.press("ArrowUp");
  await settled(page);
  assert.equal(await page.inputValue("#approximate-bit"), "0");
  assert.deepEqual((await shownLines(page)).map((line) => line.value), (await nativeAnswers(file, ["-a", "0"])).results);
  await page.close();
});

test("a sample sheet loads, and a reload from the page's address finds it again", async () => {
  const page = await openPage();
  await page.fill("#approximate-bit", "3");
  await page.click("#load-complex");
  await settled(page);
  const complex = await readFile(path.join(repository, "demo/sample/complex.txt"), "utf8");
  assert.equal(await page.evaluate(() => window.numbrelPage.getSheet()), complex);
  const native = await nativeAnswers(complex, ["-a", "3"]);
  const shown = await shownLines(page);
  assert.deepEqual(shown.map((line) => line.value), native.results);
  assert.deepEqual(shown.map((line) => line.code), native.codes);
  assert.deepEqual(await shownVariables(page), native.variables);
  // The copied results are the tool's output for the sheet, copied by the key Ctrl+Shift+E in
  // the editor.
  const expected = runTool(["-q", "-a", "3", path.join(repository, "demo/sample/complex.txt")]);
  await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin: served.url });
  await page.click(".cm-content");
  await page.keyboard.press("Control+Shift+E");
  await page.waitForFunction(() => document.getElementById("status").textContent.includes("copied"));
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), expected);

  await page.waitForFunction(() => location.hash.includes("z=") && location.hash.includes("ab=3"));
  await page.waitForTimeout(400);
  const address = page.url();
  await page.close();

  const again = await openPage(address);
  await settled(again);
  assert.equal(await again.evaluate(() => window.numbrelPage.getSheet()), complex);
  assert.equal(await again.inputValue("#approximate-bit"), "3");
  assert.deepEqual((await shownLines(again)).map((line) => line.value), native.results);
  await again.setViewportSize({ width: 1280, height: 800 });
  await again.waitForTimeout(200);
  await again.screenshot({ path: path.join(shots, "screenshot.png") });
  await again.close();

  // Once loaded, the page opens again without a network.
  const context = await browser.newContext({ viewport: { width: 1280, height: 1800 } });
  const online = await context.newPage();
  online.on("pageerror", (error) => problems.push(`page: ${error.message}`));
  await online.goto(address);
  await online.waitForSelector("body[data-ready=true]");
  await online.evaluate(() => navigator.serviceWorker.ready);
  await online.reload();
  await online.waitForSelector("body[data-ready=true]");
  await context.setOffline(true);
  await online.reload();
  await online.waitForSelector("body[data-ready=true]");
  await settled(online);
  assert.deepEqual((await shownLines(online)).map((line) => line.value), native.results);
  await context.close();

  const phone = await openPage(address, { width: 390, height: 844 });
  await settled(phone);
  const width = await phone.evaluate(() => document.documentElement.scrollWidth);
  assert.ok(width <= 390, `the page is ${width} px wide on a 390 px phone`);
  await phone.screenshot({ path: path.join(shots, "screenshot-phone.png") });
  await phone.close();
});

// The page's engine is the package's WebAssembly, with its own math library inside: the corpus
// gives in the page exactly what it gives the package in node, which its own test holds against
// the native tool (and lists the lines the math library changes).
const corpus = path.resolve(process.env.NUMBREL_BENCH_CORPUS ?? path.join(repository, "../shared/bench"), "corpus.numbrel.txt");
test("the benchmark corpus gives in the page what it gives in node", { skip: !existsSync(corpus) && "no corpus" }, async () => {
  const text = await readFile(corpus, "utf8");
  const numbrel = await import(pathToFileURL(path.join(packageDir, "index.node.js")).href);
  const engine = await numbrel.createEngine();
  const inNode = numbrel.sheetOutput(numbrel.evaluateSheet(engine, text));
  engine.dispose();
  const page = await openPage();
  await page.evaluate((sheet) => window.numbrelPage.setSheet(sheet), text);
  await settled(page);
  assert.equal(await page.evaluate(() => window.numbrelPage.output()), inNode);
  const rows = await page.evaluate(() => window.numbrelPage.rows());
  assert.equal(rows.filter((row) => row.kind === "evaluate").length, text.trimEnd().split("\n").length);
  await page.close();
});

test("the pages raised no console error", () => {
  assert.deepEqual(problems, []);
});

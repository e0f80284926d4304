// The page's figures for bench/run: a sheet file evaluated in the page in headless Chromium, the
// whole of an evaluation (every line, the results handed to the editor, the panels): the first
// one, while the engine's WebAssembly still runs in the browser's baseline compiler, and the
// median of repeated ones once it is warm, as when a person types; then typing into it: the
// longest task of the page's main thread while 19 characters are typed at its end, each
// followed by the evaluation it causes.
//
// usage: node web/tests/bench-page.mjs SITE_DIR SHEET_FILE [REPETITIONS]
// prints: lines=N first_ms=F median_ms=M typing_longest_task_ms=T results=R errors=E

import { execFileSync } from "node:child_process";
import { readFile } from "node:fs/promises";

import { chromium } from "playwright-core";

import { serve } from "../serve.mjs";

const [site, sheetFile, repetitions = "15"] = process.argv.slice(2);
const sheet = await readFile(sheetFile, "utf8");
const chromiumPath = process.env.NUMBREL_CHROMIUM ?? execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
const { server, url } = await serve(site);
const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
});
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.goto(url);
  await page.waitForSelector("body[data-ready=true]");
  await page.evaluate((text) => window.numbrelPage.setSheet(text), sheet);
  const first = await page.evaluate(() => window.numbrelPage.evaluateNow());
  // Five to warm up, then the measured ones, each in a task of its own as typing gives them.
  const times = [];
  for (let i = 0; i < 5 + Number(repetitions); ++i) {
    const milliseconds = await page.evaluate(() => window.numbrelPage.evaluateNow());
    if (i >= 5) times.push(milliseconds);
  }
  times.sort((a, b) => a - b);
  const rows = await page.evaluate(() => window.numbrelPage.rows());
  const evaluated = rows.filter((row) => row.kind === "evaluate");
  const errors = evaluated.filter((row) => row.result === "Error").length;

  await page.evaluate(() => {
    window.longestTask = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.longestTask = Math.max(window.longestTask, entry.duration);
    }).observe({ type: "longtask", buffered: false });
  });
  await page.click(".cm-content");
  await page.keyboard.press("Control+End");
  await page.keyboard.press("Enter");
  for (const c of "x=(1+2)*3/4-5^2+sin") {
    await page.keyboard.type(c);
    await page.waitForTimeout(40);
  }
  await page.waitForTimeout(300);
  const longest = await page.evaluate(() => window.longestTask);
  console.log(`lines=${rows.length} first_ms=${first.toFixed(2)} median_ms=${times[times.length >> 1].toFixed(2)} ` +
    `typing_longest_task_ms=${longest.toFixed(1)} results=${evaluated.length} errors=${errors}`);
} finally {
  await browser.close();
  server.close();
}

// What the package adds to the engine: its JavaScript values in and out, the refusals of values
// outside a setting's type, variables and host functions through the C interface, engines kept
// apart, and the sheet rules on texts that the tool's samples do not hold.

import assert from "node:assert/strict";
import path from "node:path";
import test from "node:test";
import { pathToFileURL } from "node:url";

import { nativeSheet, packageDir } from "./native.js";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import os from "node:os";

const numbrel = await import(pathToFileURL(path.join(packageDir, "index.node.js")).href);

test("settings refuse values outside their type and keep the last good one", async () => {
  const engine = await numbrel.createEngine();
  const refusals = [
    ["approximateBit", 2.5, TypeError], ["approximateBit", "2", TypeError], ["approximateBit", 2 ** 31, RangeError],
    ["approximateBit", -(2 ** 31) - 1, RangeError], ["approximateBit", NaN, TypeError], ["approximateBit", null, TypeError],
    ["errorShowEnabled", "no", TypeError], ["errorShowEnabled", 0, TypeError], ["errorShowEnabled", undefined, TypeError],
    ["errorWindowCaption", null, TypeError], ["errorWindowCaption", 42, TypeError], ["errorWindowCaption", "a\0b", TypeError],
    ["messageLanguage", "fr", RangeError], ["messageLanguage", "", RangeError],
  ];
  engine.approximateBit = 4;
  engine.errorShowEnabled = false;
  engine.errorWindowCaption = "kept";
  for (const [name, value, kind] of refusals) {
    assert.throws(() => { engine[name] = value; }, kind, `${name} = ${String(value)}`);
  }
  assert.equal(engine.approximateBit, 4);
  assert.equal(engine.errorShowEnabled, false);
  assert.equal(engine.errorWindowCaption, "kept");
  assert.equal(engine.messageLanguage, "zh");
  engine.approximateBit = -(2 ** 31);
  assert.equal(engine.approximateBit, -(2 ** 31));
  engine.approximateBit = 2 ** 31 - 1;
  assert.equal(engine.approximateBit, 2 ** 31 - 1);
  engine.dispose();
});

test("eval takes strings only, and a message box only while errorShowEnabled is on", async () => {
  const engine = await numbrel.createEngine();
  for (const line of [42, null, undefined, ["1+1"], "1+\0" + "1"]) {
    assert.throws(() => engine.eval(line), TypeError, String(line));
  }
  assert.equal(engine.eval("1/0").messages.length, 1);
  engine.errorShowEnabled = false;
  const quiet = engine.eval("1/0");
  assert.equal(quiet.result, "Error");
  assert.deepEqual(quiet.messages, []);
  assert.equal(quiet.firstError, 5);
  // A lone surrogate is no UTF-8: it reaches the engine as U+FFFD, which no expression holds.
  assert.equal(engine.eval("1+\ud800").result, "Error");
  // Texts longer than the first buffer, and characters of every UTF-8 length.
  const long = "1+".repeat(20_000) + "1";
  assert.equal(engine.eval(long).result, "20001");
  assert.equal(engine.eval("x=１２ '注释 😀").expression, "x=12 ");
  engine.dispose();
});

test("variables go in and out as numbers, by the language's name rule", async () => {
  const engine = await numbrel.createEngine();
  engine.set("Side", 1.5);
  assert.equal(engine.get("side"), 1.5);
  assert.equal(engine.get("SIDE"), 1.5);
  assert.equal(engine.get("other"), undefined);
  assert.equal(engine.eval("side*2").value, 3);
  engine.eval("area=side^2");
  assert.deepEqual(engine.variables, [["side", 1.5], ["area", 2.25]]);
  for (const [name, value] of [["pi", 1], ["1x", 1], ["", 1], ["sin", 1], ["x", Infinity], ["x", NaN]]) {
    assert.throws(() => engine.set(name, value), numbrel.NumbrelError, `${name} = ${value}`);
  }
  assert.throws(() => engine.set("x", "1"), TypeError);
  engine.clear();
  assert.deepEqual(engine.variables, []);
  assert.equal(engine.get("side"), undefined);
  engine.dispose();
  assert.throws(() => engine.eval("1"), /disposed/);
});

test("host functions are called like the built-ins and fail as error 5", async () => {
  const engine = await numbrel.createEngine();
  engine.define("twice", (x) => 2 * x);
  engine.define("total", (...values) => values.reduce((a, b) => a + b, 0), { min: 1, max: Infinity });
  engine.define("broken", () => { throw new Error("no"); });
  engine.define("wrong", () => "text");
  for (const x of [0.1, 1 / 3, -7.25, 1e-300, 123456.789]) {
    const host = engine.eval(`twice(${x})`);
    const builtIn = engine.eval(`2*(${x})`);
    assert.equal(host.result, builtIn.result, String(x));
  }
  assert.equal(engine.eval("total(1,2,3,4)").result, engine.eval("sum(1,2,3,4)").result);
  for (const line of ["broken(1)", "wrong(1)", "twice(1,2)"]) {
    const failed = engine.eval(line);
    assert.equal(failed.result, "Error", line);
    assert.equal(failed.firstError, 5, line);
  }
  assert.throws(() => engine.define("sin", (x) => x), numbrel.NumbrelError);
  assert.throws(() => engine.define("pi", (x) => x), numbrel.NumbrelError);
  assert.throws(() => engine.define("f", (x) => x, { min: 2, max: 1 }), numbrel.NumbrelError);
  assert.throws(() => engine.define("f", 1), TypeError);
  engine.dispose();
});

test("engines keep their own variables, settings and messages", async () => {
  const [a, b] = await Promise.all([numbrel.createEngine(), numbrel.createEngine()]);
  a.eval("x=1");
  b.eval("x=2");
  a.approximateBit = 1;
  b.errorWindowCaption = "B";
  assert.equal(a.eval("x+1/3").result, "1.3");
  assert.equal(b.eval("x+1/3").result, engine3(b));
  assert.equal(a.eval("1/0").messages[0].caption, await numbrel.messageText(-1, "zh"));
  assert.equal(b.eval("1/0").messages[0].caption, "B");
  assert.deepEqual(a.messages.length, 1);
  a.dispose();
  b.dispose();

  function engine3(engine) {
    return engine.eval("2+1/3").result;
  }
});

test("sheets with CR LF, a byte-order mark, earlier results and tab-only lines give the tool's output", async () => {
  const work = await mkdtemp(path.join(os.tmpdir(), "numbrel-sheet-"));
  try {
    const sheet = "\ufeffa=2\r\n\t\t\r\n  \r\na*3            '结果为:99\r\n            '结果为:5\r\n1+\r2\r\nlast";
    const file = path.join(work, "sheet.txt");
    await writeFile(file, sheet);
    const engine = await numbrel.createEngine();
    engine.eval("stale=1");
    assert.equal(numbrel.sheetOutput(numbrel.evaluateSheet(engine, sheet)), nativeSheet(file));
    assert.equal(engine.get("stale"), undefined);
    engine.dispose();
  } finally {
    await rm(work, { recursive: true, force: true });
  }
});

// A program of a user of the numbrel package, run in a fresh folder where only the packed
// package is installed: it evaluates the lines of the JSON file it is given and checks each
// result against the native tool's, and the variables and a setting.
//
// usage: node use.mjs EXPECTED.json   ([{ "line": ..., "result": ... }, ...])

import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";

import { createEngine, evaluateSheet, sheetOutput, version } from "numbrel";

const expected = JSON.parse(await readFile(process.argv[2], "utf8"));
const engine = await createEngine();
for (const { line, result } of expected) {
  assert.equal(engine.eval(line).result, result, line);
}
engine.set("Side", 3);
assert.equal(engine.get("side"), 3);
assert.equal(engine.eval("side^2").value, 9);
engine.approximateBit = 3;
assert.equal(engine.eval("2/3").result, "0.667");
assert.throws(() => { engine.approximateBit = 2 ** 31; }, RangeError);
const rows = evaluateSheet(engine, "a=2\n\na*3\n");
assert.equal(sheetOutput(rows), `a=2            '结果为:2\n\na*3            '结果为:6\n`);
console.log(`numbrel ${await version()} from the packed file: ${expected.length + 4} checks passed`);

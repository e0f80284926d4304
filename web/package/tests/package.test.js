// The numbrel package against the native command-line tool: the protocol table (one session of
// lines and settings through the tool's JSON protocol and through the package), the sample
// sheets, and the benchmark corpus, where the lines whose digits the platform's math library
// changes are listed one by one.

import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import test from "node:test";
import { pathToFileURL } from "node:url";

import { nativeSession, nativeSheet, packageDir, repository } from "./native.js";

const numbrel = await import(pathToFileURL(path.join(packageDir, "index.node.js")).href);

const nested = (depth, inner) => "(".repeat(depth) + inner + ")".repeat(depth);

// One session, in order. {eval} evaluates a line; {set: [name, value]} changes a setting;
// {clear} empties the variables. Lines cover the sheet's kinds (numbers, comments, blank and
// tab-only lines, full-width input, assignments and their use), every error code the language
// raises, the number forms at their edges, the list functions and the nesting limit, whose
// unwinding the WebAssembly build does with its own exceptions.
const steps = [
  { eval: "a=5 '为变量赋值" }, { eval: "'只有注释" }, { eval: "a*2" }, { eval: "1/0+3=4" },
  { set: ["ErrorShowEnabled", false] }, { eval: "   " }, { eval: "1/0" }, { set: ["ErrorShowEnabled", true] },
  { eval: "１＋２" }, { eval: "ｘ＝１２．５" }, { eval: "X*2 '变量名不分大小写" }, { eval: "1e-14" }, { eval: "1e-13" },
  { eval: "tan(pi/2)" }, { eval: "-tan(pi/2)" }, { eval: "1x=9.5" }, { eval: "\t\t" }, { eval: "X=2" },
  { eval: "1+" }, { eval: "((1)" }, { eval: "" }, { eval: "$5" }, { eval: "y+foo(2)" }, { eval: "sqrt(-1)" },
  { eval: "10^400" }, { eval: "pi=3" }, { eval: "1a=2" }, { eval: "2ex" }, { eval: "1e2.5" }, { eval: ".e5" },
  { eval: "1" + "0".repeat(309) }, { eval: "fac(171)" }, { eval: "1.2.3+1" }, { eval: "ln(0)" }, { eval: "sin(" },
  { eval: "\u0001\u001f\"\\" }, { eval: "1/3" }, { eval: "-2/3" }, { eval: "0.1+0.2" }, { eval: "2^-3^-4^5" },
  { eval: "pi" }, { eval: "e" }, { eval: "1.5e300*1e8" }, { eval: "123456789012345678" }, { eval: "fac(170)" },
  { eval: "2.3e-3*1000" }, { eval: "100E-10" }, { eval: "8.27779217663328E-04" }, { eval: "-3.24998554110389E-10" },
  { eval: "sum(1,2,3,5,9)" }, { eval: "std(1,2,3,4)" }, { eval: "mean(a,3,4)" }, { eval: "round(3.14159,2)" },
  { eval: "comb(5,2)+perm(5,2)" }, { eval: "iif(1>2,3,4)" }, { eval: "short(1/3)" }, { eval: "12 and 10 xor 3" },
  { eval: "10\\3+10 mod 3" }, { eval: "sin(pi)+cos(pi/2)" }, { eval: "rnd(-1)" }, { eval: "rnd(1)" }, { eval: "rnd(0)" },
  { eval: "b=7,a=" + nested(256, "5") }, { eval: "b=8,a=" + nested(257, "1/0") }, { eval: "1+".repeat(5000) + "1" },
  { clear: true }, { eval: "a" }, { eval: "z=x+1" },
  { set: ["ApproximateBit", 2] }, { eval: "2/3" }, { eval: "1/3+1/3" }, { eval: "4.666666666666667" },
  { set: ["ApproximateBit", 0] }, { eval: "2.5+1" }, { set: ["ApproximateBit", 23] }, { eval: "2/3" },
  { set: ["ApproximateBit", -2147483648] }, { eval: "2/3" },
  { set: ["ErrorWindowCaption", "自定义的标题"] }, { eval: "1/0" }, { set: ["ErrorWindowCaption", " x\n"] }, { eval: "pi=1" },
  { set: ["ErrorWindowCaption", "   "] }, { eval: "1/0" }, { set: ["ErrorWindowCaption", ""] }, { eval: "e=2" },
];

function applySetting(engine, [name, value]) {
  if (name === "ApproximateBit") engine.approximateBit = value;
  else if (name === "ErrorShowEnabled") engine.errorShowEnabled = value;
  else engine.errorWindowCaption = value;
}

function readSetting(engine, name) {
  if (name === "ApproximateBit") return engine.approximateBit;
  if (name === "ErrorShowEnabled") return engine.errorShowEnabled;
  return engine.errorWindowCaption;
}

test("the protocol table gives the native tool's replies", async () => {
  const requests = [];
  for (const step of steps) {
    if ("eval" in step) requests.push({ op: "eval", exp: step.eval, vars: true });
    else if ("set" in step) requests.push({ op: "set", name: step.set[0], value: step.set[1] });
    else requests.push({ op: "clear" });
  }
  const replies = await nativeSession(requests);
  assert.equal(replies.length, requests.length);
  const engine = await numbrel.createEngine();
  let next = 0;
  for (const step of steps) {
    const label = JSON.stringify(step).slice(0, 80);
    if ("set" in step) {
      applySetting(engine, step.set);
      const reply = replies[next++];
      assert.equal(reply.ok, true, label);
      assert.equal(readSetting(engine, step.set[0]), reply.value, label);
      continue;
    }
    if ("clear" in step) {
      engine.clear();
      assert.equal(replies[next++].ok, true);
      continue;
    }
    const got = engine.eval(step.eval);
    const reply = replies[next++];
    assert.equal(got.result, reply.result, `${label}: result`);
    assert.equal(got.expression, reply.exp, `${label}: expression`);
    assert.ok(Object.is(got.value, reply.numerical_result), `${label}: value ${got.value} against ${reply.numerical_result}`);
    assert.equal(got.errorNumber, reply.error_number, `${label}: errorNumber`);
    assert.deepEqual(got.messages, reply.messages, `${label}: messages`);
    if ("first_error" in reply) assert.equal(got.firstError, reply.first_error, `${label}: firstError`);
    if ("error_detail" in reply) assert.equal(got.errorDetail, reply.error_detail, `${label}: errorDetail`);
    assert.equal(engine.varsList, reply.vars_list, `${label}: varsList`);
  }
  engine.dispose();
});

test("the sample sheets give the native tool's output", async () => {
  const engine = await numbrel.createEngine();
  for (const name of ["simple.txt", "complex.txt"]) {
    const file = path.join(repository, "demo/sample", name);
    const text = await readFile(file, "utf8");
    assert.equal(numbrel.sheetOutput(numbrel.evaluateSheet(engine, text)), nativeSheet(file), name);
  }
  engine.dispose();
});

// Where the native build and WebAssembly differ, the math library's primitives (exp, cos, pow and
// the like come from glibc natively and from musl in emscripten) round a last bit differently,
// and a line that feeds such a value through further functions can carry the difference into its
// 15 digits. Such lines are listed; both results must be numbers that agree to 9 significant
// digits. Any other difference (an error on one side only, another error, "Inf") fails.
function mathLibraryDifference(native, browser) {
  if (!/^-?[0-9.]+(E[-+][0-9]+)?$/.test(native) || !/^-?[0-9.]+(E[-+][0-9]+)?$/.test(browser)) return false;
  const a = Number(native);
  const b = Number(browser);
  return Math.sign(a) === Math.sign(b) && Math.abs(a - b) <= 1e-9 * Math.max(Math.abs(a), Math.abs(b));
}

const resultOf = (line) => line.slice(line.lastIndexOf("'结果为:") + "'结果为:".length);

const corpus = path.resolve(process.env.NUMBREL_BENCH_CORPUS ?? path.join(repository, "../shared/bench"), "corpus.numbrel.txt");

test("the benchmark corpus gives the native tool's output, but for listed lines of the math library", { skip: !existsSync(corpus) && "no corpus" }, async (t) => {
  const engine = await numbrel.createEngine();
  const native = nativeSheet(corpus).split("\n");
  const browser = numbrel.sheetOutput(numbrel.evaluateSheet(engine, await readFile(corpus, "utf8"))).split("\n");
  engine.dispose();
  assert.equal(browser.length, native.length);
  const listed = [];
  for (let i = 0; i < native.length; ++i) {
    if (native[i] === browser[i]) continue;
    const nativeResult = resultOf(native[i]);
    const browserResult = resultOf(browser[i]);
    assert.ok(mathLibraryDifference(nativeResult, browserResult), `line ${i + 1}: native ${native[i]} / browser ${browser[i]}`);
    listed.push(`${i + 1}\t${nativeResult}\t${browserResult}`);
  }
  t.diagnostic(`${native.length - 1} lines, ${listed.length} changed by the math library`);
  for (const entry of listed) t.diagnostic(entry.replace(/\t/g, "  "));
  // The list for the README and the record of a run.
  const out = path.join(repository, "build/web");
  await mkdir(out, { recursive: true });
  await writeFile(path.join(out, "corpus-math-library.tsv"), ["line\tnative\tbrowser", ...listed].join("\n") + "\n");
});

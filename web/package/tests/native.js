// The native command-line tool as the oracle of the tests: its sheet output and its JSON
// protocol. NUMBREL_TOOL names it (default: build/release/bin/numbrel of the repository).

import { spawn, spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
export const tool = process.env.NUMBREL_TOOL ?? path.join(repository, "build/release/bin/numbrel");
export const packageDir = process.env.NUMBREL_PACKAGE_DIR ?? path.join(repository, "build/web/package");

if (!existsSync(tool)) throw new Error(`no native tool at ${tool} (set NUMBREL_TOOL)`);

/** The tool's output for a sheet file, its messages left out. */
export function nativeSheet(file) {
  const run = spawnSync(tool, ["-q", file], { encoding: "utf8", maxBuffer: 1 << 28, timeout: 120_000 });
  if (run.error) throw run.error;
  if (run.status !== 0 && run.status !== 1) throw new Error(`${tool} ${file}: status ${run.status}: ${run.stderr}`);
  return run.stdout;
}

/** Sends JSON requests to one `numbrel --jsonl` and resolves to its replies, parsed. */
export function nativeSession(requests) {
  return new Promise((resolve, reject) => {
    const child = spawn(tool, ["--jsonl"], { stdio: ["pipe", "pipe", "pipe"] });
    const timer = setTimeout(() => {
      child.kill();
      reject(new Error("numbrel --jsonl timed out"));
    }, 60_000);
    let out = "";
    let err = "";
    child.stdout.setEncoding("utf8").on("data", (chunk) => { out += chunk; });
    child.stderr.setEncoding("utf8").on("data", (chunk) => { err += chunk; });
    child.on("error", reject);
    child.on("close", (status) => {
      clearTimeout(timer);
      if (status !== 0) return reject(new Error(`numbrel --jsonl: status ${status}: ${err}`));
      resolve(out.split("\n").filter((line) => line !== "").map((line) => JSON.parse(line)));
    });
    child.stdin.end(requests.map((request) => JSON.stringify(request)).join("\n") + "\n");
  });
}

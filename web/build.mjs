// Builds the sheet page: bundles site/app.js with CodeMirror and the numbrel package (its
// browser entry, from the staged package folder that holds numbrel-core.wasm) into one module,
// and lays the page out in the output folder with the WebAssembly beside the bundle.
//
// usage: node web/build.mjs PACKAGE_DIR OUT_DIR

import { copyFile, mkdir, rm } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { build } from "esbuild";

const [packageDir, outDir] = process.argv.slice(2);
if (!packageDir || !outDir) {
  console.error("usage: node web/build.mjs PACKAGE_DIR OUT_DIR");
  process.exit(2);
}
const site = path.join(path.dirname(fileURLToPath(import.meta.url)), "site");

await rm(outDir, { recursive: true, force: true });
await mkdir(outDir, { recursive: true });
await build({
  entryPoints: [path.join(site, "app.js")],
  outfile: path.join(outDir, "app.js"),
  bundle: true,
  format: "esm",
  target: "es2022",
  minify: true,
  sourcemap: false,
  legalComments: "eof",
  alias: { numbrel: path.resolve(packageDir, "index.browser.js") },
  loader: { ".txt": "text" },
  logLevel: "warning",
});
for (const file of ["index.html", "style.css", "sw.js"]) {
  await copyFile(path.join(site, file), path.join(outDir, file));
}
await copyFile(path.join(packageDir, "numbrel-core.wasm"), path.join(outDir, "numbrel-core.wasm"));

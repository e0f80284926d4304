// The node entry of numbrel: reads numbrel-core.wasm beside this file.
import { readFile } from "node:fs/promises";

import createNumbrelCore from "./numbrel-core.mjs";
import { Engine, NumbrelError, blankCaption, engineFactory } from "./src/engine.js";

export { Engine, NumbrelError, blankCaption };
export * from "./src/sheet.js";

const factory = engineFactory(async () => {
  const compiled = await WebAssembly.compile(await readFile(new URL("./numbrel-core.wasm", import.meta.url)));
  return createNumbrelCore({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
      return {};
    },
  });
});

export const { createEngine, version, messageText } = factory;

// The browser entry of numbrel: fetches numbrel-core.wasm from beside this file (or from
// setWasmUrl's address, for bundlers that move it). Any static host serves it: the bytes are
// compiled whatever type the server gives the file.
import createNumbrelCore from "./numbrel-core.mjs";
import { Engine, NumbrelError, blankCaption, engineFactory } from "./src/engine.js";

export { Engine, NumbrelError, blankCaption };
export * from "./src/sheet.js";

let wasmUrl = new URL("./numbrel-core.wasm", import.meta.url);

/** Sets where numbrel-core.wasm is fetched from; call it before the first createEngine. */
export function setWasmUrl(url) {
  wasmUrl = new URL(url, globalThis.location?.href);
}

const factory = engineFactory(async () => {
  const response = await fetch(wasmUrl);
  if (!response.ok) throw new Error(`cannot load ${wasmUrl}: ${response.status}`);
  const compiled = await WebAssembly.compile(await response.arrayBuffer());
  return createNumbrelCore({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
      return {};
    },
  });
});

export const { createEngine, version, messageText } = factory;

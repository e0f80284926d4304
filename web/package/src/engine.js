// The Numbrel engine for JavaScript: a thin layer over the C functions that numbrel-core.wasm
// exports (the engine C API, numbrel/engine.h). Texts cross as UTF-8 in the module's memory;
// every engine of one module instance shares that instance.

const statusNames = [
  "ok", "invalid name", "reserved name", "function name", "invalid value", "invalid count",
  "missing function", "too many functions", "busy", "not found", "invalid argument", "no memory",
];

/** An error of the engine's C API, with its status code. */
export class NumbrelError extends Error {
  constructor(message, status) {
    super(`${message}: ${statusNames[status] ?? `status ${status}`}`);
    this.name = "NumbrelError";
    this.status = status;
  }
}

const encoder = new TextEncoder();

/** The caption that an empty caption, or one of spaces only, is replaced by. */
export const blankCaption = "云舟表达式求值控件发现错误：(";

// One instance of the WebAssembly module: its exports, a growing buffer for texts handed in,
// fixed slots for the values handed out, and the message handler every engine shares.
class Core {
  constructor(module) {
    this.module = module;
    this.textSize = 0;
    this.textPointer = 0;
    this.slots = module._malloc(16);  // a double at 0, a pointer at 8
    this.engines = new Map();
    this.messageHandler = module.addFunction((user, caption, text) => {
      const engine = this.engines.get(user);
      if (engine !== undefined) {
        engine.messages.push({ caption: module.UTF8ToString(caption), text: module.UTF8ToString(text) });
      }
    }, "viii");
  }

  // Copies text, NUL-terminated, into the module's memory and returns its address, valid until
  // the next call.
  text(text) {
    if (typeof text !== "string") throw new TypeError("a text is needed");
    if (text.includes("\0")) throw new TypeError("a text cannot hold a NUL character");
    const needed = text.length * 3 + 1;  // UTF-8 needs at most 3 bytes per UTF-16 unit
    if (needed > this.textSize) {
      if (this.textPointer !== 0) this.module._free(this.textPointer);
      this.textSize = Math.max(needed, 2 * this.textSize, 256);
      this.textPointer = this.module._malloc(this.textSize);
      if (this.textPointer === 0) {
        this.textSize = 0;
        throw new NumbrelError("out of memory", 11);
      }
    }
    const heap = this.module.HEAPU8;
    const { written } = encoder.encodeInto(text, heap.subarray(this.textPointer, this.textPointer + this.textSize - 1));
    heap[this.textPointer + written] = 0;
    return this.textPointer;
  }

  string(pointer) {
    return pointer === 0 ? "" : this.module.UTF8ToString(pointer);
  }

  double(address) {
    return this.module.HEAPF64[address >> 3];
  }
}

const released = typeof FinalizationRegistry === "function"
  ? new FinalizationRegistry(({ core, pointer }) => {
    core.engines.delete(pointer);
    core.module._nb_engine_free(pointer);
  })
  : null;

/** One engine: evaluates lines, keeps their variables, reports errors. */
export class Engine {
  #core;
  #pointer;

  constructor(core) {
    this.#core = core;
    this.#pointer = core.module._nb_engine_new();
    if (this.#pointer === 0) throw new NumbrelError("cannot make an engine", 11);
    /** The message boxes of the last evaluation, { caption, text }. */
    this.messages = [];
    core.engines.set(this.#pointer, this);
    core.module._nb_set_message_handler(this.#pointer, core.messageHandler, this.#pointer);
    released?.register(this, { core, pointer: this.#pointer }, this);
  }

  #live() {
    if (this.#pointer === 0) throw new Error("the engine has been disposed of");
    return this.#pointer;
  }

  /**
   * Evaluates one line: { result, value, errorNumber, firstError, errorDetail, expression,
   * messages }.
   */
  eval(line) {
    const pointer = this.#live();
    const core = this.#core;
    const m = core.module;
    this.messages = [];
    const result = m._nb_eval(pointer, core.text(line));
    if (result === 0) throw new NumbrelError("the line was not evaluated", 8);
    return {
      result: core.string(result),
      value: m._nb_numeric_result(pointer),
      errorNumber: m._nb_error_number(pointer),
      firstError: m._nb_first_error(pointer),
      errorDetail: core.string(m._nb_error_detail(pointer)),
      expression: core.string(m._nb_expression(pointer)),
      messages: this.messages,
    };
  }

  /** Gives the variable name the finite value, creating it when it is new. */
  set(name, value) {
    const pointer = this.#live();
    if (typeof value !== "number") throw new TypeError("a variable's value is a number");
    const status = this.#core.module._nb_set_variable(pointer, this.#core.text(name), value);
    if (status !== 0) throw new NumbrelError(`cannot set ${JSON.stringify(name)}`, status);
  }

  /** The value of the variable name, or undefined when the table holds none. */
  get(name) {
    const pointer = this.#live();
    const core = this.#core;
    const status = core.module._nb_get_variable(pointer, core.text(name), core.slots);
    return status === 0 ? core.double(core.slots) : undefined;
  }

  /** The variables in the order of their creation, as [name, value] pairs. */
  get variables() {
    const pointer = this.#live();
    const core = this.#core;
    const m = core.module;
    const count = m._nb_variable_count(pointer);
    const variables = [];
    for (let i = 0; i < count; ++i) {
      m._nb_variable_at(pointer, i, core.slots + 8, core.slots);
      variables.push([core.string(m.HEAPU32[(core.slots + 8) >> 2]), core.double(core.slots)]);
    }
    return variables;
  }

  /** The listing of the variables, as the control's VarsList gives it. */
  get varsList() {
    return this.#core.string(this.#core.module._nb_vars_list(this.#live()));
  }

  /** Empties the variable table. */
  clear() {
    this.#core.module._nb_clear_variables(this.#live());
  }

  /** The decimal places results are rounded to when 0 to 22; -1 (no rounding) at first. */
  get approximateBit() {
    return this.#core.module._nb_approximate_bit(this.#live());
  }

  set approximateBit(places) {
    if (typeof places !== "number" || !Number.isInteger(places)) {
      throw new TypeError("approximateBit is an integer");
    }
    if (places < -2147483648 || places > 2147483647) {
      throw new RangeError("approximateBit is a 32-bit signed integer");
    }
    this.#core.module._nb_set_approximate_bit(this.#live(), places);
  }

  /** Whether the first error of an evaluation gives a message box (in messages). */
  get errorShowEnabled() {
    return this.#core.module._nb_error_show(this.#live()) !== 0;
  }

  set errorShowEnabled(enabled) {
    if (typeof enabled !== "boolean") throw new TypeError("errorShowEnabled is true or false");
    this.#core.module._nb_set_error_show(this.#live(), enabled ? 1 : 0);
  }

  /** The caption of the message boxes. */
  get errorWindowCaption() {
    return this.#core.string(this.#core.module._nb_error_caption(this.#live()));
  }

  /** Set as the control's property is: an empty caption or spaces only give blankCaption. */
  set errorWindowCaption(caption) {
    if (typeof caption !== "string") throw new TypeError("errorWindowCaption is a string");
    const stored = /^ *$/.test(caption) ? blankCaption : caption;
    const status = this.#core.module._nb_set_error_caption(this.#live(), this.#core.text(stored));
    if (status !== 0) throw new NumbrelError("cannot set the caption", status);
  }

  /** The language of the message boxes and of the default caption: "zh" (at first) or "en". */
  get messageLanguage() {
    return this.#core.string(this.#core.module._nb_messages(this.#live()));
  }

  set messageLanguage(language) {
    if (language !== "zh" && language !== "en") throw new RangeError('messageLanguage is "zh" or "en"');
    this.#core.module._nb_set_messages(this.#live(), this.#core.text(language));
  }

  /**
   * Adds a function that expressions call by name, taking min to max arguments (max Infinity:
   * any number from min on). fn gets the argument values and returns a number; one that throws
   * or returns anything but a number fails, which the evaluation reports as error 5.
   */
  define(name, fn, { min = 1, max = min } = {}) {
    const pointer = this.#live();
    if (typeof fn !== "function") throw new TypeError("define needs a function");
    const core = this.#core;
    const m = core.module;
    const callback = m.addFunction((user, args, count, result) => {
      try {
        const values = Array.from(m.HEAPF64.subarray(args >> 3, (args >> 3) + count));
        const value = fn(...values);
        if (typeof value !== "number") return 1;
        m.HEAPF64[result >> 3] = value;
        return 0;
      } catch {
        return 1;
      }
    }, "iiiii");
    const status = m._nb_define_function(pointer, core.text(name), min, max === Infinity ? -1 : max, callback, 0);
    if (status !== 0) throw new NumbrelError(`cannot define ${JSON.stringify(name)}`, status);
  }

  /** Releases the engine; it cannot be used afterwards. */
  dispose() {
    if (this.#pointer === 0) return;
    released?.unregister(this);
    this.#core.engines.delete(this.#pointer);
    this.#core.module._nb_engine_free(this.#pointer);
    this.#pointer = 0;
  }
}

/**
 * Makes createEngine over a loader of the module: load() resolves to the emscripten module,
 * made once and shared by every engine.
 */
export function engineFactory(load) {
  let core = null;
  const loaded = () => (core ??= load().then((module) => new Core(module)));
  return {
    async createEngine() {
      return new Engine(await loaded());
    },
    async version() {
      const c = await loaded();
      return c.string(c.module._nb_version());
    },
    async messageText(code, language = "zh") {
      const c = await loaded();
      return c.string(c.module._nb_message_text(code, c.text(language))) || undefined;
    },
  };
}

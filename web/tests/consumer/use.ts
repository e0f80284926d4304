// Compiled by tsc against the installed package's declarations: the uses of the README type-check,
// and the wrong ones are refused.
import { createEngine, evaluateSheet, type Evaluation, type SheetRow } from "numbrel";

const engine = await createEngine();
const evaluation: Evaluation = engine.eval("1+1");
const text: string = evaluation.result;
const value: number = evaluation.value;
const code: number = evaluation.errorNumber + evaluation.firstError;
const boxes: { caption: string; text: string }[] = evaluation.messages;
engine.approximateBit = 2;
engine.errorShowEnabled = false;
engine.errorWindowCaption = "Numbrel";
engine.messageLanguage = "en";
const found: number | undefined = engine.get("x");
engine.set("x", 1);
engine.define("twice", (x) => 2 * x, { min: 1, max: 1 });
const rows: SheetRow[] = evaluateSheet(engine, "1+1\n");
engine.clear();
// @ts-expect-error a setting takes its own type only
engine.errorShowEnabled = "no";
// @ts-expect-error a line is a string
engine.eval(42);
// @ts-expect-error the language is "zh" or "en"
engine.messageLanguage = "fr";
console.log(text, value, code, boxes, found, rows.length);

"""numbrel.Engine, the module's class over the engine's C API: results and errors, numbers in and
out, host functions, message boxes, settings and their refusals, threads, lifetime, and a
library file that is not the engine's."""

import copy
import math
import os
import pickle
import random
import subprocess
import sys
import tempfile
import threading
import unittest

import cases
import numbrel
from test_control import UnraisableCatcher

INVALID_ARGUMENT = "错误号：5\r\n错误信息：函数自变量参数(或运算符的操作数)无效或错误!"


class EvaluationTest(unittest.TestCase):
    def setUp(self):
        self.engine = numbrel.Engine()
        self.addCleanup(self.engine.close)
        self.engine.error_show_enabled = False

    def test_lines_give_result_line_number_and_errors(self):
        # line, result, line as the engine left it, numerical_result, error_number, first_error
        table = [
            ("sum(1,2,3)^2", "36", "sum(1,2,3)^2", 36.0, -1, -1),
            ("2*(3+4) '注释", "14", "2*(3+4) ", 14.0, -1, -1),
            ("１＋２", "3", "1+2", 3.0, -1, -1),
            ("'只有注释", "Numbrel Note Line", "'只有注释", 0.0, -1, -1),
            ("1/0", "Error", "1/0", 0.0, 5, 5),
            ("   ", "", "   ", 0.0, 2, 2),
            # The message box (first_error) names the first error, error_number the last.
            ("2ex", "Error", "2ex", 0.0, 4, 5),
            ("1e2.5", "Error", "1e2.5", 0.0, 8, 5),
            (".e5", "Error", ".e5", 0.0, 8, 5),
            ("1" * 310, "Error", "1" * 310, 0.0, 0, 6),
        ]
        for line, result, left, number, last, first in table:
            with self.subTest(line=line[:20]):
                self.assertEqual(self.engine.eval(line), result)
                self.assertEqual(self.engine.expression, left)
                self.assertEqual(self.engine.numerical_result, number)
                self.assertEqual((self.engine.error_number, self.engine.first_error), (last, first))
                self.assertIs(self.engine.error_captured, last != -1)

    def test_the_error_detail_names_where_the_first_error_arose_or_is_none(self):
        self.engine.eval("1+1")
        self.assertIsNone(self.engine.error_detail)
        self.engine.eval("1/0")
        detail = self.engine.error_detail
        self.assertTrue(detail is None or isinstance(detail, str))

    def test_a_line_that_is_not_text_is_refused_and_changes_nothing(self):
        self.engine.eval("a=1")
        for line in cases.NOT_LINES:
            with self.subTest(line=line):
                with self.assertRaises(TypeError):
                    self.engine.eval(line)
                self.assertEqual(self.engine.expression, "a=1")
        with self.assertRaises(ValueError):
            self.engine.eval("1+1\0+5")
        self.assertEqual(self.engine.expression, "a=1")

    def test_a_str_subclass_is_text(self):
        class Line(str):
            pass

        self.assertEqual(self.engine.eval(Line("6*7")), "42")


class VariableTest(unittest.TestCase):
    def setUp(self):
        self.engine = numbrel.Engine()
        self.addCleanup(self.engine.close)

    def test_numbers_go_in_and_come_out(self):
        engine = self.engine
        engine.set("Rate", 0.25)
        engine.set("n", 8)
        self.assertEqual(engine.eval("rate*n"), "2")
        engine.eval("total=rate*n+1")
        self.assertEqual(dict(engine.variables), {"rate": 0.25, "n": 8.0, "total": 3.0})
        self.assertEqual(list(engine.variables), ["rate", "n", "total"])
        self.assertEqual(len(engine.variables), 3)
        self.assertEqual(engine.variables["RATE"], 0.25)      # A to Z read as a to z
        self.assertIn("Total", engine.variables)
        self.assertNotIn("nope", engine.variables)
        self.assertNotIn(5, engine.variables)
        self.assertIsNone(engine.variables.get("nope"))
        with self.assertRaises(KeyError):
            engine.variables["nope"]
        engine.set("n", 1e-300)
        self.assertEqual(engine.variables["n"], 1e-300)        # bit for bit, not through text
        self.assertIn("n\t=\t 1E-300\r\n", engine.vars_list)   # set() rebuilds the listing

    def test_clear_empties_the_table_and_the_listing_stays_the_last_evaluations(self):
        self.engine.eval("a=1")
        self.engine.clear()
        self.assertEqual(dict(self.engine.variables), {})
        self.assertEqual(self.engine.vars_list, "a\t=\t 1\r\n")
        self.engine.eval("2")
        self.assertEqual(self.engine.vars_list, "")

    def test_set_refuses_names_and_values_it_cannot_hold(self):
        self.engine.define("twice", lambda v: 2 * v)
        # name, value, exception
        table = [
            ("sin", 1, ValueError), ("SQR", 1, ValueError), ("pi", 1, ValueError), ("true", 1, ValueError),
            ("mod", 1, ValueError), ("twice", 1, ValueError), ("1a", 1, ValueError), ("", 1, ValueError),
            ("a b", 1, ValueError), ("a\0b", 1, ValueError), ("ä", 1, ValueError),
            ("x", float("inf"), ValueError), ("x", float("nan"), ValueError),
            ("x", "1", TypeError), ("x", None, TypeError), ("x", True, TypeError), ("x", 1j, TypeError),
            (None, 1, TypeError), (b"x", 1, TypeError),
        ]
        for name, value, error in table:
            with self.subTest(name=name, value=value):
                with self.assertRaises(error):
                    self.engine.set(name, value)
        self.assertEqual(dict(self.engine.variables), {})


class HostFunctionTest(unittest.TestCase):
    def setUp(self):
        self.engine = numbrel.Engine()
        self.addCleanup(self.engine.close)
        self.engine.error_show_enabled = False

    def test_functions_of_the_host_are_called_as_built_ins(self):
        engine = self.engine
        engine.define("twice", lambda v: 2 * v)
        engine.define("span", lambda *values: max(values) - min(values))
        engine.define("clamp", lambda v, low=0, high=1: min(max(v, low), high), args=(1, 3))
        # line, result, error_number
        table = [
            ("twice(21)", "42", -1), ("TWICE(1)+1", "3", -1), ("twice(twice(2))", "8", -1),
            ("span(3,9,4)", "6", -1), ("span(5)", "0", -1), ("clamp(5)", "1", -1), ("clamp(5,0,10)", "5", -1),
            ("twice(1,2)", "Error", 5), ("clamp(1,2,3,4)", "Error", 5),
        ]
        self.assertRaises(TypeError, engine.define, "hyp", math.hypot)  # its signature cannot be read
        self.assertEqual(engine.eval("hyp(3,4)"), "Error")
        engine.define("hyp", math.hypot, args=2)
        table.append(("hyp(3,4)", "5", -1))
        for line, result, code in table:
            with self.subTest(line=line):
                self.assertEqual(engine.eval(line), result)
                self.assertEqual(engine.error_number, code)

    def test_failures_of_a_function_are_error_5_and_other_exceptions_reach_the_caller(self):
        engine = self.engine
        engine.define("root", lambda v: math.sqrt(v))         # ValueError below 0
        engine.define("inverse", lambda v: 1 / v)             # ZeroDivisionError at 0
        engine.define("broken", lambda v: {}[v])              # KeyError: a fault of the host
        engine.define("word", lambda v: "many")               # not a number
        engine.define("huge", lambda v: math.inf)
        self.assertEqual((engine.eval("root(-1)"), engine.error_number), ("Error", 5))
        self.assertEqual((engine.eval("inverse(0)+1"), engine.error_number), ("Error", 5))
        self.assertEqual((engine.eval("huge(1)"), engine.error_number), ("Error", 6))
        with self.assertRaises(KeyError):
            engine.eval("broken(1)")
        self.assertEqual(engine.error_number, 5)
        with self.assertRaises(TypeError):
            engine.eval("word(1)")
        self.assertEqual(engine.eval("root(16)"), "4")        # nothing is left over

    def test_names_and_counts_that_cannot_be_defined_are_refused(self):
        engine = self.engine
        for name in ["sin", "SQR", "log", "pi", "e", "true", "mod", "xor", "1f", "", "f g", "f\0"]:
            with self.subTest(name=name):
                with self.assertRaises(ValueError):
                    engine.define(name, lambda v: v)
        for args in [0, -1, (2, 1), (0, None)]:
            with self.subTest(args=args):
                with self.assertRaises(ValueError):
                    engine.define("f", lambda *v: 0, args=args)
        for fn, args in [(5, 1), (lambda v: v, "1"), (lambda v: v, (1, 2, 3))]:
            with self.assertRaises(TypeError):
                engine.define("f", fn, args=args)
        self.assertEqual(engine.eval("f(1)"), "Error")

    def test_a_host_twice_gives_what_2x_gives_bit_for_bit_rounding_included(self):
        engine = self.engine
        engine.define("twice", lambda v: 2 * v)
        chance = random.Random(21)
        for _ in range(300):
            value = chance.uniform(-1e6, 1e6) * 10 ** chance.randint(-12, 6)
            engine.approximate_bit = chance.choice([-1, 0, 1, 2, 5, 9, 15, 22, 23])
            text = repr(value)
            with self.subTest(value=text, places=engine.approximate_bit):
                host = engine.eval(f"twice({text})"), engine.numerical_result
                built_in = engine.eval(f"2*({text})"), engine.numerical_result
                self.assertEqual(host[0], built_in[0])
                self.assertEqual(host[1].hex(), built_in[1].hex())

    def test_a_callback_may_read_the_engine_but_not_evaluate_on_it(self):
        engine = self.engine
        engine.set("base", 10)
        engine.define("offset", lambda v: v + engine.variables["base"])

        def evaluate(v):
            engine.eval("1+1")
            return v

        engine.define("nested", evaluate)
        self.assertEqual(engine.eval("offset(5)"), "15")
        with self.assertRaises(numbrel.NumbrelError):
            engine.eval("nested(1)")
        with self.assertRaises(numbrel.NumbrelError):
            engine.define("closing", lambda v: engine.close() or v)
            engine.eval("closing(1)")
        self.assertEqual(engine.eval("offset(1)"), "11")


class MessageTest(unittest.TestCase):
    def setUp(self):
        self.engine = numbrel.Engine()
        self.addCleanup(self.engine.close)

    def test_each_evaluation_collects_its_own_box_of_its_first_error(self):
        engine = self.engine
        engine.eval("2ex")
        self.assertEqual(engine.messages, [(cases.DEFAULT_CAPTION, INVALID_ARGUMENT)])
        engine.eval("1+1")
        self.assertEqual(engine.messages, [])
        engine.error_window_caption = "出错"
        engine.eval("1/0")
        self.assertEqual(engine.messages, [("出错", INVALID_ARGUMENT)])
        engine.error_show_enabled = False
        engine.eval("1/0")
        self.assertEqual(engine.messages, [])

    def test_a_callable_takes_the_boxes_and_its_exception_reaches_the_caller(self):
        shown = []
        engine = numbrel.Engine(on_message=lambda caption, text: shown.append(text))
        self.addCleanup(engine.close)
        engine.eval("1/0")
        self.assertEqual((shown, engine.messages), ([INVALID_ARGUMENT], []))

        def refuse(caption, text):
            raise KeyError(text)

        engine.on_message = refuse
        with self.assertRaises(KeyError):
            engine.eval("1/0")
        engine.on_message = None
        self.assertEqual(engine.eval("2+2"), "4")
        with self.assertRaises(TypeError):
            engine.on_message = "print"

    def test_the_messages_come_in_either_language(self):
        engine = numbrel.Engine(language="en")
        self.addCleanup(engine.close)
        self.assertEqual(engine.language, "en")
        engine.eval("1/0")
        [(caption, text)] = engine.messages
        self.assertEqual(caption, numbrel.message_text(-1, "en"))
        self.assertIn(numbrel.message_text(5, "en"), text)
        self.assertNotEqual(numbrel.message_text(5, "en"), numbrel.message_text(5))
        self.assertIn(numbrel.message_text(5), INVALID_ARGUMENT)
        engine.language = "zh"
        self.assertEqual(engine.error_window_caption, cases.DEFAULT_CAPTION)
        for language, error in [("fr", ValueError), (None, TypeError), ("EN", ValueError)]:
            with self.assertRaises(error):
                engine.language = language
            with self.assertRaises(error):
                numbrel.message_text(5, language)
        with self.assertRaises(ValueError):
            numbrel.message_text(10)
        self.assertRaises(ValueError, numbrel.Engine, language="de")


class SettingTest(unittest.TestCase):
    def setUp(self):
        self.engine = numbrel.Engine()
        self.addCleanup(self.engine.close)

    def test_a_new_engine_has_the_settings_of_a_newly_placed_control(self):
        self.assertEqual((self.engine.approximate_bit, self.engine.error_show_enabled,
                          self.engine.error_window_caption), (-1, True, cases.DEFAULT_CAPTION))

    def test_settings_refuse_values_outside_their_type(self):
        for name, value, error in cases.SETTING_REFUSALS:
            with self.subTest(setting=name, value=value):
                before = getattr(self.engine, name)
                with self.assertRaises(error):
                    setattr(self.engine, name, value)
                self.assertEqual(getattr(self.engine, name), before)
        self.assertEqual(self.engine.eval("2/3"), "0.666666666666667")

    def test_settings_take_the_values_of_their_type(self):
        for name, value, read_back in cases.SETTING_VALUES + cases.ENGINE_SETTING_VALUES:
            with self.subTest(setting=name, value=value):
                setattr(self.engine, name, value)
                self.assertEqual(getattr(self.engine, name), read_back)
        self.engine.approximate_bit = 2
        self.assertEqual(self.engine.eval("2/3"), "0.67")


class ThreadTest(unittest.TestCase):
    def test_threads_take_turns_on_one_engine(self):
        engine = numbrel.Engine()
        self.addCleanup(engine.close)
        wrong = []

        def work(number):
            for i in range(2000):
                expected = str(number * 1000 + i)
                if engine.eval(f"{number}*1000+{i}") != expected:
                    wrong.append((number, i))

        workers = [threading.Thread(target=work, args=(n,)) for n in range(1, 5)]
        for worker in workers:
            worker.start()
        for worker in workers:
            worker.join()
        self.assertEqual(wrong, [])


class LifetimeTest(unittest.TestCase):
    def test_closing_copying_and_the_repr(self):
        with UnraisableCatcher() as unraisable:
            with numbrel.Engine() as engine:
                engine.eval("a=1+2 'x")
                for make_copy in [copy.copy, copy.deepcopy, pickle.dumps]:
                    with self.subTest(copy=make_copy.__name__):
                        with self.assertRaises(TypeError):
                            make_copy(engine)
                self.assertIn("'a=1+2 '", repr(engine))
                self.assertIn("1 variables", repr(engine))
            self.assertIn("closed", repr(engine))
            engine.close()
            for call in [lambda: engine.eval("1"), lambda: engine.variables["a"], lambda: engine.set("a", 1),
                         lambda: engine.approximate_bit]:
                with self.assertRaises(ValueError):
                    call()
        self.assertEqual([hook.exc_value for hook in unraisable.caught], [])

    def test_the_version_and_the_type_hints_are_there(self):
        self.assertEqual(numbrel.__version__, numbrel.engine_version())
        self.assertRegex(numbrel.__version__, r"^\d+\.\d+$")
        self.assertTrue(os.path.isfile(os.path.join(os.path.dirname(numbrel.__file__), "py.typed")))
        for cls in [numbrel.Engine, numbrel.Control]:
            for name, member in vars(cls).items():
                if isinstance(member, property) or (callable(member) and not name.startswith("_")):
                    with self.subTest(member=f"{cls.__name__}.{name}"):
                        self.assertTrue((member.__doc__ or "").strip())


class LibraryFileTest(unittest.TestCase):
    def engine_in_a_process(self, library):
        """Creates an Engine in a new interpreter whose engine library is library; returns its
        exit status and what it wrote."""
        environment = dict(os.environ, NUMBREL_ENGINE_LIBRARY=library)
        code = ("import numbrel\ntry:\n    numbrel.Engine()\nexcept numbrel.NumbrelError as error:\n"
                "    print(error.path, error, sep='|')\n    raise SystemExit(3)\n")
        done = subprocess.run([sys.executable, "-c", code], env=environment, capture_output=True, text=True,
                              timeout=60)
        return done.returncode, done.stdout.strip()

    def test_a_file_that_is_not_the_engine_library_is_named(self):
        folder = tempfile.mkdtemp()
        pipe = os.path.join(folder, "libnumbrel.so.3")
        os.mkfifo(pipe)
        self.addCleanup(lambda: (os.remove(pipe), os.rmdir(folder)))
        runtime = numbrel._common.installed_path("NUMBREL_COMPONENT_LIBRARY", "RUNTIME")
        for path, reason in [(pipe, "not a regular file"), (folder, "not a regular file"),
                             ("/nonexistent/libnumbrel.so.3", "cannot be used"),
                             (runtime, "not the engine library")]:
            with self.subTest(path=path):
                status, written = self.engine_in_a_process(path)
                self.assertEqual(status, 3, written)
                named, message = written.split("|", 1)
                self.assertEqual(named, os.path.abspath(path))
                self.assertIn(reason, message)


if __name__ == "__main__":
    unittest.main()

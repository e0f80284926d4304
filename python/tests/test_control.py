"""numbrel.Control, the module's class over the control file: results, state, settings and their
refusals, message boxes, failures of the layer, files that are not control files and giving
instances back. Runs against the module found on PYTHONPATH."""

import copy
import ctypes
import gc
import os
import pickle
import sys
import tempfile
import threading
import unittest

import cases
import numbrel

DEFAULT_CAPTION = "[云舟表达式求值控件]发现错误：("
INVALID_ARGUMENT_MESSAGE = "错误号：5\r\n错误信息：函数自变量参数(或运算符的操作数)无效或错误!"


def objects_remain():
    """Returns whether the control file still has live objects (DllCanUnloadNow)."""
    path = numbrel._common.installed_path("NUMBREL_CONTROL_FILE", "CONTROL_FILE")
    return ctypes.CDLL(path).DllCanUnloadNow() != 0


class EvaluationTest(unittest.TestCase):
    def setUp(self):
        self.engine = numbrel.Control()
        self.addCleanup(self.engine.close)

    def test_lines_give_result_line_number_and_error(self):
        # line, result, line as the control left it, NumericalResult, ErrorNumber, ErrorCaptured
        cases = [
            ("sum(1,2,3)^2", "36", "sum(1,2,3)^2", 36.0, -1, False),
            ("2*(3+4) '注释", "14", "2*(3+4) ", 14.0, -1, False),
            ("１＋２", "3", "1+2", 3.0, -1, False),
            ("1/0", "Error", "1/0", 0.0, 5, True),
            ("   ", "", "   ", 0.0, 2, True),
        ]
        self.engine.error_show_enabled = False
        for line, result, left, number, code, captured in cases:
            with self.subTest(line=line):
                self.assertEqual(self.engine.eval(line), result)
                self.assertEqual(self.engine.expression, left)
                self.assertEqual(self.engine.numerical_result, number)
                self.assertEqual(self.engine.error_number, code)
                self.assertIs(self.engine.error_captured, captured)

    def test_variables_live_in_the_instance_until_cleared(self):
        self.assertEqual(self.engine.eval("a=5"), "5")
        self.assertEqual(self.engine.eval("b=a*2"), "10")
        self.assertEqual(self.engine.get("b"), "10")
        self.assertEqual(self.engine.vars_list, "a\t=\t 5\r\nb\t=\t 10\r\n")
        with numbrel.Control() as other:
            self.assertEqual(other.get("a"), "")
        self.engine.clear()
        self.assertEqual(self.engine.get("a"), "")
        self.assertEqual(self.engine.eval("a+1"), "1")

    def test_settings_read_back_and_take_effect(self):
        self.assertEqual(self.engine.approximate_bit, -1)
        self.assertIs(self.engine.error_show_enabled, True)
        self.assertEqual(self.engine.error_window_caption, DEFAULT_CAPTION)
        self.engine.approximate_bit = 2
        self.engine.error_show_enabled = False
        self.engine.error_window_caption = "计算 ✓"
        self.assertEqual((self.engine.approximate_bit, self.engine.error_show_enabled,
                          self.engine.error_window_caption), (2, False, "计算 ✓"))
        self.assertEqual(self.engine.eval("1/3"), "0.33")

    def test_only_texts_numbers_and_booleans_cross(self):
        with self.assertRaises(TypeError):
            self.engine.get(1.5)

    def test_a_line_that_is_not_text_is_refused(self):
        self.engine.eval("a=1")
        for line in cases.NOT_LINES:
            with self.subTest(line=line):
                with self.assertRaises(TypeError):
                    self.engine.eval(line)
                self.assertEqual(self.engine.expression, "a=1")

    def test_settings_refuse_values_outside_their_type(self):
        # Each refusal leaves the setting as it was.
        for name, value, error in cases.SETTING_REFUSALS:
            with self.subTest(setting=name, value=value):
                before = getattr(self.engine, name)
                with self.assertRaises(error):
                    setattr(self.engine, name, value)
                self.assertEqual(getattr(self.engine, name), before)
        self.assertEqual(self.engine.eval("2/3"), "0.666666666666667")

    def test_settings_take_the_values_of_their_type(self):
        for name, value, read_back in cases.SETTING_VALUES + cases.CONTROL_SETTING_VALUES:
            with self.subTest(setting=name, value=value):
                setattr(self.engine, name, value)
                self.assertEqual(getattr(self.engine, name), read_back)


class MessageBoxTest(unittest.TestCase):
    def setUp(self):
        self.engine = numbrel.Control()
        self.addCleanup(self.engine.close)

    def test_each_evaluation_collects_its_own_boxes(self):
        self.engine.eval("1/0")
        self.assertEqual(self.engine.messages, [(DEFAULT_CAPTION, INVALID_ARGUMENT_MESSAGE)])
        self.engine.eval("1+1")
        self.assertEqual(self.engine.messages, [])
        self.engine.error_window_caption = "出错"
        self.engine.eval("1/0")
        self.assertEqual(self.engine.messages, [("出错", INVALID_ARGUMENT_MESSAGE)])
        self.engine.error_show_enabled = False
        self.engine.eval("1/0")
        self.assertEqual(self.engine.messages, [])

    def test_a_callable_takes_the_boxes_instead(self):
        shown = []
        self.engine.on_message = lambda caption, text: shown.append((caption, text))
        self.assertEqual(self.engine.eval("1/0"), "Error")
        self.assertEqual(shown, [(DEFAULT_CAPTION, INVALID_ARGUMENT_MESSAGE)])
        self.assertEqual(self.engine.messages, [])

    def test_an_exception_of_the_callable_reaches_the_caller(self):
        def refuse(caption, text):
            raise KeyError(text)

        self.engine.on_message = refuse
        with self.assertRaises(KeyError):
            self.engine.eval("1/0")
        self.engine.on_message = None
        self.assertEqual(self.engine.eval("2+2"), "4")

    def test_calling_back_from_the_box_is_refused_with_the_layer_status(self):
        self.engine.on_message = lambda caption, text: self.engine.eval("1+1")
        with self.assertRaises(numbrel.NumbrelError) as raised:
            self.engine.eval("1/0")
        self.assertEqual(raised.exception.status, 0x80040201)
        self.assertEqual(raised.exception.text, "the object is busy evaluating and cannot take the call")
        self.assertIn("0x80040201 (the object is busy evaluating", str(raised.exception))


class LayerFailureTest(unittest.TestCase):
    def test_a_call_from_another_thread_raises_the_status_text(self):
        with numbrel.Control() as engine:
            caught = []

            def evaluate():
                try:
                    engine.eval("1+1")
                except numbrel.NumbrelError as error:
                    caught.append(error)

            worker = threading.Thread(target=evaluate)
            worker.start()
            worker.join()
            self.assertEqual([(error.status, error.text) for error in caught],
                             [(0x8001010E, "called from a thread other than the object's own")])
            self.assertEqual(engine.eval("1+1"), "2")

    def test_a_call_refused_from_another_thread_changes_nothing(self):
        with numbrel.Control() as engine:
            engine.eval("1/0")
            shown = list(engine.messages)
            self.assertEqual(len(shown), 1)
            caught = []

            def misuse():
                for call in [lambda: engine.eval("b=2"), lambda: setattr(engine, "approximate_bit", 3),
                             engine.clear]:
                    try:
                        call()
                    except numbrel.NumbrelError as error:
                        caught.append(error.status)

            worker = threading.Thread(target=misuse)
            worker.start()
            worker.join()
            self.assertEqual(caught, [0x8001010E] * 3)
            self.assertEqual(engine.messages, shown)
            self.assertEqual((engine.expression, engine.error_number, engine.approximate_bit), ("1/0", 5, -1))

    def test_a_call_refused_from_the_box_leaves_the_boxes_of_the_evaluation(self):
        # The box's callable tries an evaluation; the control refuses it as busy, and the refused
        # call does not empty the messages of the evaluation that showed the box.
        with numbrel.Control() as engine:
            seen = []

            def show(caption, text):
                seen.append(text)
                engine.on_message = None
                try:
                    engine.eval("1+1")
                except numbrel.NumbrelError as error:
                    seen.append(error.status)

            engine.on_message = show
            engine.eval("1/0")
            self.assertEqual(seen, [INVALID_ARGUMENT_MESSAGE, 0x80040201])
            self.assertEqual(engine.expression, "1/0")

    def test_files_that_are_not_control_files_are_named(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(lambda: [os.remove(os.path.join(folder, f)) for f in os.listdir(folder)] and os.rmdir(folder))
        pipe = os.path.join(folder, "pipe.ocx")
        os.mkfifo(pipe)
        text = os.path.join(folder, "text.ocx")
        with open(text, "w") as stream:
            stream.write("not a library")
        # A shared library that is no control file: the component runtime itself.
        runtime = numbrel._common.installed_path("NUMBREL_COMPONENT_LIBRARY", "RUNTIME")
        for path, reason in [("/nonexistent/Numbrel.ocx", "cannot be used"), (folder, "not a regular file"),
                             (pipe, "not a regular file"), ("/dev/zero", "not a regular file"),
                             (text, "cannot be loaded"), (runtime, "no DllGetClassObject")]:
            with self.subTest(path=path):
                with self.assertRaises(numbrel.NumbrelError) as raised:
                    numbrel.Control(control_file=path)
                self.assertEqual(raised.exception.path, os.path.abspath(path))
                self.assertIn(os.path.abspath(path), str(raised.exception))
                self.assertIn(reason, str(raised.exception))


class UnraisableCatcher:
    """Collects what the interpreter reports as ignored exceptions (from __del__) meanwhile."""

    def __enter__(self):
        self.caught = []
        self._saved = sys.unraisablehook
        sys.unraisablehook = self.caught.append
        return self

    def __exit__(self, *_):
        gc.collect()
        sys.unraisablehook = self._saved


class LifetimeTest(unittest.TestCase):
    def test_copies_are_refused_and_leave_nothing_behind(self):
        with UnraisableCatcher() as unraisable:
            with numbrel.Control() as engine:
                engine.eval("a=1")
                for make_copy in [copy.copy, copy.deepcopy, pickle.dumps]:
                    with self.subTest(copy=make_copy.__name__):
                        with self.assertRaises(TypeError):
                            make_copy(engine)
                self.assertEqual(engine.get("a"), "1")
        self.assertEqual([hook.exc_value for hook in unraisable.caught], [])
        self.assertFalse(objects_remain())

    def test_a_failed_creation_leaves_nothing_to_complain_about(self):
        with UnraisableCatcher() as unraisable:
            with self.assertRaises(numbrel.NumbrelError):
                numbrel.Control(control_file="/dev/null")
        self.assertEqual([hook.exc_value for hook in unraisable.caught], [])

    def test_the_repr_tells_what_it_is(self):
        engine = numbrel.Control()
        engine.eval("1+2 'x")
        self.assertIn("'1+2 '", repr(engine))
        engine.close()
        self.assertIn("closed", repr(engine))

    def test_every_way_of_ending_gives_the_instance_back(self):
        gc.collect()
        self.assertFalse(objects_remain())
        with numbrel.Control() as engine:
            self.assertTrue(objects_remain())
        self.assertFalse(objects_remain())
        with self.assertRaises(ValueError):
            engine.eval("1")

        engine = numbrel.Control()
        engine.close()
        engine.close()
        self.assertFalse(objects_remain())

        engine = numbrel.Control()
        engine.eval("1/0")
        self.assertTrue(objects_remain())
        del engine
        gc.collect()
        self.assertFalse(objects_remain())


if __name__ == "__main__":
    unittest.main()

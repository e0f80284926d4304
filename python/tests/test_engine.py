"""The Python module over the control: results, state, settings, message boxes, failures of the
layer and giving instances back. Runs against the module found on PYTHONPATH."""

import ctypes
import gc
import threading
import unittest

import numbrel

DEFAULT_CAPTION = "[云舟表达式求值控件]发现错误：("
INVALID_ARGUMENT_MESSAGE = "错误号：5\r\n错误信息：函数自变量参数(或运算符的操作数)无效或错误!"


def objects_remain():
    """Returns whether the control file still has live objects (DllCanUnloadNow)."""
    path = numbrel._installed_path(numbrel.CONTROL_FILE_VARIABLE, "CONTROL_FILE")
    return ctypes.CDLL(path).DllCanUnloadNow() != 0


class EvaluationTest(unittest.TestCase):
    def setUp(self):
        self.engine = numbrel.Engine()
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
        with numbrel.Engine() as other:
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


class MessageBoxTest(unittest.TestCase):
    def setUp(self):
        self.engine = numbrel.Engine()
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
        with numbrel.Engine() as engine:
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

    def test_a_missing_control_file_is_reported(self):
        with self.assertRaises(OSError):
            numbrel.Engine(control_file="/nonexistent/Numbrel.ocx")


class LifetimeTest(unittest.TestCase):
    def test_every_way_of_ending_gives_the_instance_back(self):
        gc.collect()
        self.assertFalse(objects_remain())
        with numbrel.Engine() as engine:
            self.assertTrue(objects_remain())
        self.assertFalse(objects_remain())
        with self.assertRaises(ValueError):
            engine.eval("1")

        engine = numbrel.Engine()
        engine.close()
        engine.close()
        self.assertFalse(objects_remain())

        engine = numbrel.Engine()
        engine.eval("1/0")
        self.assertTrue(objects_remain())
        del engine
        gc.collect()
        self.assertFalse(objects_remain())


if __name__ == "__main__":
    unittest.main()

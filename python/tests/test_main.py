"""python3 -m numbrel: the tool's expression and sheet forms, compared with the tool itself where
the tests know it (NUMBREL_TOOL), and checked on their own otherwise."""

import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.environ.get("NUMBREL_TOOL")

SHEET = ("a=5 '注释\r\n"
         "\n"
         "   \n"
         " \t \n"
         "ｂ＝a*2            '结果为:999\n"
         "1/0\n"
         "2ex\n"
         "sum(a,b)  \n"
         "'只有注释\n"
         "x=2^10")


def run(arguments, stdin=""):
    """Runs arguments and returns (status, stdout, stderr) as text."""
    done = subprocess.run(arguments, input=stdin.encode("utf-8"), capture_output=True, timeout=60)
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")


def module(*arguments, stdin=""):
    return run([sys.executable, "-m", "numbrel", *arguments], stdin)


class MainTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.mkdtemp()
        self.sheet = os.path.join(folder, "sheet.txt")
        with open(self.sheet, "w", encoding="utf-8", newline="") as stream:
            stream.write(SHEET)
        self.addCleanup(lambda: (os.remove(self.sheet), os.rmdir(folder)))

    def test_expressions_give_their_results_only(self):
        status, out, err = module("-e", "x=2^10", "-e", "x/4", "-e", "1/0", "-q")
        self.assertEqual((status, out, err), (1, "1024\n256\nError\n", ""))
        status, out, err = module("-e", "2/3", "-a", "2")
        self.assertEqual((status, out, err), (0, "0.67\n", ""))

    def test_a_sheet_comes_back_with_its_results_and_the_first_errors_are_reported(self):
        status, out, err = module(self.sheet, "--vars")
        separator = " " * 12 + "'结果为:"
        self.assertEqual(out.split("\n")[:3], [f"a=5 {separator}5\r", "", ""])
        self.assertIn(f"b=a*2{separator}10\n", out)
        self.assertIn(f"1/0{separator}Error\n", out)
        self.assertTrue(out.endswith(f"x=2^10{separator}1024\na\t=\t 5\nb\t=\t 10\nx\t=\t 1024\n"), out)
        self.assertEqual(status, 1)
        self.assertIn(f"{self.sheet}:6: [云舟表达式求值控件]发现错误：(\n错误号：5\n", err)
        self.assertIn(f"{self.sheet}:7: ", err)

    def test_standard_input_is_a_sheet_too(self):
        status, out, _ = module("-q", stdin="1+1\n")
        self.assertEqual((status, out), (0, "1+1" + " " * 12 + "'结果为:2\n"))

    def test_wrong_usage_and_unreadable_sheets_are_status_2(self):
        for arguments in [["-a", "x"], ["-a", "2147483648"], ["--error-show", "maybe"], ["/nonexistent/s.txt"],
                          [os.path.dirname(self.sheet)], ["-e", "1", self.sheet]]:
            with self.subTest(arguments=arguments):
                status, out, err = module(*arguments)
                self.assertEqual((status, out), (2, ""))
                self.assertTrue(err)

    def test_a_line_that_is_not_text_stops_the_run_there(self):
        for data, why in [(b"1\n2\0x\n3\n", "binary input (NUL byte)"), (b"1\n\xff\n3\n", "malformed UTF-8")]:
            with self.subTest(data=data):
                with open(self.sheet, "wb") as stream:
                    stream.write(data)
                status, out, err = module(self.sheet)
                self.assertEqual((status, out), (2, "1" + " " * 12 + "'结果为:1\n"))
                self.assertEqual(err, f"python3 -m numbrel: {self.sheet}:2: {why}; stopped\n")

    def test_a_byte_order_mark_is_skipped(self):
        with open(self.sheet, "wb") as stream:
            stream.write("\ufeff1+1\n".encode("utf-8"))
        self.assertEqual(module(self.sheet, "-q")[:2], (0, "1+1" + " " * 12 + "'结果为:2\n"))

    @unittest.skipUnless(TOOL, "the tool is not named (NUMBREL_TOOL)")
    def test_what_it_writes_is_what_the_tool_writes(self):
        # The errors too: where each arose, the caption, the message and where in the line.
        for arguments in [[self.sheet], [self.sheet, "--vars"], [self.sheet, "-a", "1", "-q"],
                          [self.sheet, "--messages", "en", "--caption", "出错"],
                          ["-e", "a=2", "-e", "a*3", "-e", "   ", "-e", "foo(1)+1x"],
                          ["-e", "sqr(-1)", "--error-show=off"]]:
            with self.subTest(arguments=arguments):
                self.assertEqual(module(*arguments), run([TOOL, *arguments]))


if __name__ == "__main__":
    unittest.main()

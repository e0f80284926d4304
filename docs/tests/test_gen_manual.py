"""Checks the manual generator on small sources: what troff shows, how text fills lines, and
that malformed sources are refused."""

import os
import subprocess
import sys
import tempfile
import unittest
from importlib.machinery import SourceFileLoader

GENERATOR = os.environ.get("NUMBREL_GEN_MANUAL", os.path.join(
    os.path.dirname(__file__), "..", "..", "tools", "gen-manual"))
gen = SourceFileLoader("gen_manual", GENERATOR).load_module()


def parse(source):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", encoding="utf-8", delete=False) as f:
        f.write(source)
    try:
        return gen.parse_page(f.name)
    finally:
        os.unlink(f.name)


def man_render(page):
    with tempfile.NamedTemporaryFile("w", suffix=".1", encoding="utf-8", delete=False) as f:
        f.write(gen.render_troff(page, "0"))
    try:
        done = subprocess.run(["man", "--warnings", "-l", f.name], capture_output=True, text=True,
                              env=dict(os.environ, MANWIDTH="200"), check=True)
        return done.stdout, done.stderr
    finally:
        os.unlink(f.name)


class TroffTest(unittest.TestCase):
    # Texts that troff would take for requests or escapes unless the generator guards them.
    TEXTS = ["'结果为: starts the result", ".5 is a number", "a\\b and \\n stay", "x-1 and --long",
             "`--error-show=on|off` as code", "`'注释` is a comment", "`\\` is the quotient",
             "100% of ~ and ^ and &"]

    def test_texts_come_out_as_written(self):
        source = '.page t 1 "test"\n# Body\n\n' + "\n\n".join(self.TEXTS) + "\n"
        shown, warnings = man_render(parse(source))
        self.assertEqual(warnings, "")
        lines = [line.strip() for line in shown.splitlines()]
        for text in self.TEXTS:
            with self.subTest(text=text):
                self.assertIn(text.replace("`", ""), lines)


class TextTest(unittest.TestCase):
    def test_fills_wide_characters_by_their_width(self):
        text = " ".join(["错误信息"] * 30)
        lines = gen.wrap(text, 2)
        self.assertGreater(len(lines), 1)
        for line in lines:
            self.assertLessEqual(gen.width(line), gen.WIDTH)
        for line in lines[:-1]:  # each full line leaves no room for one more word
            self.assertGreater(gen.width(line) + 1 + gen.width("错误信息"), gen.WIDTH)
        self.assertEqual(" ".join(line.strip() for line in lines), text)


class SourceTest(unittest.TestCase):
    def test_refuses_malformed_sources(self):
        cases = {
            "unpaired backtick": '.page t 1 "t"\n# A\n\nan `open span\n',
            "no page line": "# A\n\ntext\n",
            "bad function": '.page t 1 "t"\n# A\n\n@function Sin x\n  no.\n',
            "bad error": '.page t 1 "t"\n# A\n\n@error 10 "x"\n  no.\n',
        }
        for what, source in cases.items():
            with self.subTest(what=what), self.assertRaises(SystemExit):
                page = parse(source)
                gen.render_troff(page, "0")


class ExampleTest(unittest.TestCase):
    def test_an_example_file_is_shown_as_it_is(self):
        root = tempfile.mkdtemp()
        os.mkdir(os.path.join(root, "manual"))
        os.mkdir(os.path.join(root, "examples"))
        with open(os.path.join(root, "examples", "x.c"), "w", encoding="utf-8") as f:
            f.write("int main(void) {\n  return 0;  \n}\n")
        page_path = os.path.join(root, "manual", "t.txt")
        with open(page_path, "w", encoding="utf-8") as f:
            f.write('.page t 3 "test"\n# Example\n\n@example x.c\n\nafter\n')
        page = gen.parse_page(page_path)
        [pre] = [b for b in page.blocks if b.kind == "pre"]
        self.assertEqual(pre.lines, ["int main(void) {", "  return 0;  ", "}"])
        self.assertEqual(page.blocks[-1].text, "after")
        with open(page_path, "w", encoding="utf-8") as f:
            f.write('.page t 3 "test"\n# Example\n\n@example missing.c\n')
        with self.assertRaises(SystemExit):
            gen.parse_page(page_path)


if __name__ == "__main__":
    unittest.main()

"""python3 -m numbrel: the numbrel tool's expression and sheet forms, over numbrel.Engine.

    python3 -m numbrel -e 'x=2^10' -e 'x/4'      # results only: 1024, 256
    python3 -m numbrel sheet.txt [more.txt]       # each line written back with its result
    printf '1+1\\n' | python3 -m numbrel          # the sheet from standard input

While error-show is on, each evaluation's first error goes to standard error as the tool writes
it: where it arose (FILE:LINE: or -e N: ), the caption, then the message box's text. Exit status:
0 when every line evaluated without error, 1 when some did not, 2 for a usage error or a file
that cannot be read.
"""

from __future__ import annotations

import argparse
import io
import os
import stat
import sys
from typing import BinaryIO, Optional, Sequence, TextIO

from . import __version__
from ._engine import Engine
from ._sheet import RESULT_SEPARATOR, Kind, classify, split_ending

# The label of the line after a message that names where the first error arose.
_DETAIL_LABELS = {"zh": "错误位置：", "en": "Error at: "}

_SWITCHES = {"on": True, "true": True, "yes": True, "1": True,
             "off": False, "false": False, "no": False, "0": False}


def _switch(text: str) -> bool:
    try:
        return _SWITCHES[text.lower()]
    except KeyError:
        raise argparse.ArgumentTypeError("ErrorShowEnabled needs on or off") from None


def _int32(text: str) -> int:
    try:
        value = int(text.strip(" "), 10)
    except ValueError:
        raise argparse.ArgumentTypeError("ApproximateBit needs a 32-bit integer") from None
    if not -2**31 <= value < 2**31:
        raise argparse.ArgumentTypeError("ApproximateBit needs a 32-bit integer")
    return value


def _parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(
        prog="python3 -m numbrel", description="Evaluates Numbrel expressions and sheets.")
    parser.add_argument("files", nargs="*", metavar="FILE", help="sheets to evaluate (- for standard input)")
    parser.add_argument("-e", "--expression", action="append", default=[], metavar="EXPR",
                        help="evaluate EXPR and print its result only (repeatable)")
    parser.add_argument("--vars", action="store_true", help="print the variable listing at the end")
    parser.add_argument("-a", "--approximate-bit", type=_int32, default=-1, metavar="N",
                        help="round every result to N decimal places (0 to 22; default -1, off)")
    parser.add_argument("--error-show", type=_switch, default=True, metavar="on|off",
                        help="write each evaluation's first error to standard error (default on)")
    parser.add_argument("-q", dest="error_show", action="store_false", help="the same as --error-show=off")
    parser.add_argument("--caption", metavar="TEXT", help="the caption of the error messages")
    parser.add_argument("--messages", choices=sorted(_DETAIL_LABELS), default=None,
                        help="the language of the messages: zh (the default) or en; without it, "
                             "NUMBREL_MESSAGES chooses")
    parser.add_argument("-V", "--version", action="version", version=f"numbrel {__version__} (Python)")
    return parser


class _Run:
    def __init__(self, engine: Engine, errors: TextIO) -> None:
        self.engine = engine
        self.errors = errors
        self.failed = False
        self.where = ""
        self.shown: Optional[str] = None
        engine.on_message = self._report

    def _report(self, caption: str, text: str) -> None:
        self.shown = f"{self.where}{caption}\n{text.replace(chr(13) + chr(10), chr(10))}\n"

    def evaluate(self, line: str, where: str) -> str:
        self.where, self.shown = where, None
        result = self.engine.eval(line)
        if self.shown is not None:
            detail = self.engine.error_detail
            if detail:
                self.shown += f"{_DETAIL_LABELS[self.engine.language]}{detail}\n"
            self.errors.write(self.shown)
        if self.engine.error_number != -1:
            self.failed = True
        return result


def _check_sheet(name: str) -> Optional[str]:
    """Why the sheet name cannot be read (it is missing or a folder), or None. Nothing is opened,
    so that a named pipe loses nothing."""
    if name == "-":
        return None
    try:
        mode = os.stat(name).st_mode
    except OSError as error:
        return error.strerror
    return "is a folder" if stat.S_ISDIR(mode) else None


class _NotText(Exception):
    """A sheet line that is not text: where it is and why."""


def _run_sheet(run: _Run, name: str, stream: BinaryIO, out: TextIO) -> None:
    label = "-" if name == "-" else name
    for number, data in enumerate(stream, start=1):
        if number == 1 and data.startswith(b"\xef\xbb\xbf"):
            data = data[3:]  # a UTF-8 byte-order mark
        if b"\0" in data:
            raise _NotText(f"{label}:{number}: binary input (NUL byte); stopped")
        try:
            raw = data.decode("utf-8")
        except UnicodeDecodeError:
            raise _NotText(f"{label}:{number}: malformed UTF-8; stopped") from None
        line, ending = split_ending(raw)
        ending = ending or "\n"  # a last line without its end gets one, as the tool writes it
        kind, evaluated = classify(line)
        if kind is Kind.VANISHED:
            continue
        if kind is Kind.BLANK:
            out.write(ending)
            continue
        result = run.evaluate(evaluated, f"{label}:{number}: ")
        out.write(f"{run.engine.expression}{RESULT_SEPARATOR}{result}{ending}")


def main(argv: Optional[Sequence[str]] = None) -> int:
    arguments = _parser().parse_args(argv)
    if arguments.expression and arguments.files:
        print("python3 -m numbrel: give expressions (-e) or sheets, not both", file=sys.stderr)
        return 2
    for name in arguments.files:
        problem = _check_sheet(name)
        if problem is not None:
            print(f"{name}: {problem}", file=sys.stderr)
            return 2
    out = io.TextIOWrapper(sys.stdout.buffer, encoding="utf-8", newline="", write_through=False)
    errors = io.TextIOWrapper(sys.stderr.buffer, encoding="utf-8", newline="\n", write_through=True)
    language = arguments.messages or os.environ.get("NUMBREL_MESSAGES") or "zh"
    if language not in _DETAIL_LABELS:
        print(f"python3 -m numbrel: NUMBREL_MESSAGES needs en or zh, not {language!r}", file=sys.stderr)
        return 2
    with Engine(language=language) as engine:
        engine.approximate_bit = arguments.approximate_bit
        engine.error_show_enabled = arguments.error_show
        if arguments.caption is not None:
            engine.error_window_caption = arguments.caption
        run = _Run(engine, errors)
        try:
            if arguments.expression:
                for number, expression in enumerate(arguments.expression, start=1):
                    out.write(run.evaluate(expression, f"-e {number}: ") + "\n")
            else:
                for name in arguments.files or ["-"]:
                    if name == "-":
                        _run_sheet(run, name, sys.stdin.buffer, out)
                    else:
                        with open(name, "rb") as stream:
                            _run_sheet(run, name, stream, out)
            if arguments.vars:
                out.write(engine.vars_list.replace("\r\n", "\n"))
        except _NotText as error:
            # What was written before stays; the run stops at the line, as the tool's does.
            out.flush()
            errors.write(f"python3 -m numbrel: {error}\n")
            return 2
        except OSError as error:
            out.flush()
            errors.write(f"python3 -m numbrel: {error}\n")
            return 2
        finally:
            try:
                out.flush()
            except BrokenPipeError:
                pass
    return 1 if run.failed else 0


if __name__ == "__main__":
    sys.exit(main())

"""The sheet rules of the tool and the demo, in Python: which lines are evaluated and how a result is
written behind its line, so that the output is a sheet again."""

from __future__ import annotations

import enum
from typing import Tuple

#: The marker before each result written into a sheet. The tool's own is in common/SheetRules.h;
#: tests/test_main.py runs both on a sheet holding an earlier result and compares what they write.
RESULT_MARKER = "'结果为:"
#: What stands between a line and its result: twelve spaces, then the marker.
RESULT_SEPARATOR = " " * 12 + RESULT_MARKER


class Kind(enum.Enum):
    #: Empty or spaces only: an empty output line, not evaluated.
    BLANK = 1
    #: Nothing but spaces, tabs and CR LF pairs once an earlier result is cut off: no output line.
    VANISHED = 2
    #: Evaluated.
    EVALUATE = 3


def strip_earlier_result(line: str) -> str:
    """The part of line before an earlier run's result (its marker and all behind it), trimmed
    of spaces; line itself when it holds no marker."""
    marker = line.find(RESULT_MARKER)
    if marker < 0:
        return line
    return line[:marker].strip(" ")


def _holds_nothing_to_evaluate(line: str) -> bool:
    return line.replace("\r\n", "").strip(" \t") == ""


def classify(line: str) -> Tuple[Kind, str]:
    """Sorts one sheet line (without its ending); for a line to evaluate, also returns what is
    evaluated (the line without an earlier result)."""
    if line.strip(" ") == "":
        return Kind.BLANK, line
    line = strip_earlier_result(line)
    return (Kind.VANISHED if _holds_nothing_to_evaluate(line) else Kind.EVALUATE), line


def split_ending(line: str) -> Tuple[str, str]:
    """Splits a line read with its ending into the line and the ending ("\\n", "\\r\\n" or "")."""
    if line.endswith("\r\n"):
        return line[:-2], "\r\n"
    if line.endswith("\n"):
        return line[:-1], "\n"
    return line, ""

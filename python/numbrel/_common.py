"""What both engine classes share: the error type, finding and checking the files they load, and
the checks of the three settings' values."""

from __future__ import annotations

import ctypes
import math
import numbers
import os
import stat
from typing import Optional

from . import _location

#: Bounds of a 32-bit signed integer, the type of ApproximateBit.
INT32_MIN, INT32_MAX = -2**31, 2**31 - 1


class NumbrelError(Exception):
    """A failure of Numbrel's own, not of the expression: a file that cannot be loaded (path
    names it), a call that the component layer refused (status is its code, text the layer's
    description of it) or a request the engine refused."""

    status: Optional[int]
    text: Optional[str]
    path: Optional[str]

    def __init__(self, message: str, *, status: Optional[int] = None, text: Optional[str] = None,
                 path: Optional[str] = None) -> None:
        super().__init__(message)
        self.status = None if status is None else status & 0xFFFFFFFF
        self.text = text
        self.path = path


def installed_path(variable: str, attribute: str) -> str:
    """Returns $variable when it is set, else the file that the install placed at the path
    recorded relative to this folder."""
    path = os.environ.get(variable)
    if path:
        return path
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.normpath(os.path.join(here, getattr(_location, attribute)))


def load_library(path: str, what: str) -> ctypes.CDLL:
    """Loads the shared library at path after checking, without opening it, that it is a regular
    file: the loader would wait forever on a named pipe and read a device to its end. A file that
    is missing, of another kind or not loadable is a NumbrelError naming it."""
    # An absolute path, so that the loader does not search its own folders for a bare name that
    # the check above found in the current folder.
    path = os.path.abspath(path)
    try:
        mode = os.stat(path).st_mode
    except OSError as error:
        raise NumbrelError(f"{path}: {what} cannot be used: {error.strerror}", path=path) from None
    if not stat.S_ISREG(mode):
        raise NumbrelError(f"{path}: {what} is not a regular file", path=path)
    try:
        return ctypes.CDLL(path)
    except OSError as error:
        raise NumbrelError(f"{path}: {what} cannot be loaded: {error}", path=path) from None


def int32_value(name: str, value: object) -> int:
    """Returns value as a 32-bit integer for the setting name: an integer as it is, a real number
    rounded to the nearest integer with ties to even (as the component layer converts a Double).
    Anything that is not a number is a TypeError (a bool too), a value beyond 32 bits an
    OverflowError, NaN a ValueError."""
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} needs a 32-bit integer, not {type(value).__name__}")
    if isinstance(value, numbers.Integral):
        number = int(value)
    else:
        real = float(value)
        if math.isnan(real):
            raise ValueError(f"{name} needs a 32-bit integer, not NaN")
        if math.isinf(real):
            raise OverflowError(f"{name} needs a 32-bit integer; {real} is beyond its range")
        number = round(real)
    if not INT32_MIN <= number <= INT32_MAX:
        raise OverflowError(f"{name} needs a 32-bit integer; {value!r} is beyond its range")
    return number


def bool_value(name: str, value: object) -> bool:
    """Returns value as the setting name's Boolean: a bool, or an integer (0 is false, anything
    else true, as the component layer reads a number). A text such as "no", None or a float is a
    TypeError: the truth of a text is not what it says."""
    if isinstance(value, bool):
        return value
    if isinstance(value, numbers.Integral):
        return int(value) != 0
    raise TypeError(f"{name} needs a bool, not {type(value).__name__}")


def text_value(name: str, value: object) -> str:
    """Returns value when it is a str; anything else (None, bytes, a number) is a TypeError."""
    if not isinstance(value, str):
        raise TypeError(f"{name} needs a str, not {type(value).__name__}")
    return value


def line_value(value: object) -> str:
    """Returns the line to evaluate when it is a str; bytes, None or a number is a TypeError."""
    if not isinstance(value, str):
        raise TypeError(f"eval() needs a str, not {type(value).__name__}")
    return value


class NotCopyable:
    """An engine owns native state that a copy cannot share or duplicate: copying, deep copying
    and pickling are refused with a TypeError before any half-made object exists."""

    def __copy__(self):
        raise TypeError(f"a {type(self).__name__} cannot be copied; create another one")

    def __deepcopy__(self, memo):
        raise TypeError(f"a {type(self).__name__} cannot be copied; create another one")

    def __reduce_ex__(self, protocol):
        raise TypeError(f"a {type(self).__name__} cannot be pickled")

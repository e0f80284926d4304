"""The engine itself from Python, over the engine C API of libnumbrel (numbrel/engine.h) through
ctypes: the class Engine. No control file and no class registry are involved."""

from __future__ import annotations

import ctypes
import inspect
import math
import numbers
import threading
from ctypes import CFUNCTYPE, POINTER, byref, c_char_p, c_double, c_int, c_long, c_size_t, c_void_p
from typing import Any, Callable, Dict, Iterator, List, Mapping, Optional, Tuple, Union

from ._common import (NotCopyable, NumbrelError, bool_value, installed_path, int32_value, load_library,
                      text_value)

__all__ = ["Engine", "message_text", "engine_version"]

ENGINE_LIBRARY_VARIABLE = "NUMBREL_ENGINE_LIBRARY"

Message = Tuple[str, str]
MessageHandler = Callable[[str, str], Any]
ArgumentCounts = Union[int, Tuple[int, Optional[int]], None]

# The callbacks of the C API: a host function and the message box.
_Function = CFUNCTYPE(c_int, c_void_p, POINTER(c_double), c_int, POINTER(c_double))
_MessageHandler = CFUNCTYPE(None, c_void_p, c_char_p, c_char_p)

# Each function of numbrel/engine.h used here: (name, argument types, result type).
_SIGNATURES = [
    ("nb_engine_new", [], c_void_p),
    ("nb_engine_free", [c_void_p], None),
    ("nb_eval", [c_void_p, c_char_p], c_char_p),
    ("nb_expression", [c_void_p], c_char_p),
    ("nb_numeric_result", [c_void_p], c_double),
    ("nb_error_number", [c_void_p], c_int),
    ("nb_first_error", [c_void_p], c_int),
    ("nb_error_detail", [c_void_p], c_char_p),
    ("nb_set_approximate_bit", [c_void_p, c_long], c_int),
    ("nb_approximate_bit", [c_void_p], c_long),
    ("nb_set_error_show", [c_void_p, c_int], c_int),
    ("nb_error_show", [c_void_p], c_int),
    ("nb_set_error_caption", [c_void_p, c_char_p], c_int),
    ("nb_error_caption", [c_void_p], c_char_p),
    ("nb_vars_list", [c_void_p], c_char_p),
    ("nb_clear_variables", [c_void_p], c_int),
    ("nb_set_variable", [c_void_p, c_char_p, c_double], c_int),
    ("nb_get_variable", [c_void_p, c_char_p, POINTER(c_double)], c_int),
    ("nb_variable_count", [c_void_p], c_size_t),
    ("nb_variable_at", [c_void_p, c_size_t, POINTER(c_char_p), POINTER(c_double)], c_int),
    ("nb_define_function", [c_void_p, c_char_p, c_int, c_int, _Function, c_void_p], c_int),
    ("nb_set_message_handler", [c_void_p, _MessageHandler, c_void_p], c_int),
    ("nb_set_messages", [c_void_p, c_char_p], c_int),
    ("nb_messages", [c_void_p], c_char_p),
    ("nb_message_text", [c_int, c_char_p], c_char_p),
    ("nb_version", [], c_char_p),
]

# The statuses of numbrel/engine.h that a caller of this module can meet, with what they mean.
_STATUS_OK = 0
_STATUS_BUSY = 8
_STATUS_NO_MEMORY = 11
_REFUSED_NAMES = {
    1: "not a name the language reads as one",
    2: "a built-in function or alias, a constant or a word operator",
    3: "the name of a host function",
}
_ANY_COUNT = -1
LANGUAGES = ("zh", "en")

_library: Dict[str, Any] = {}


def _engine_library() -> Any:
    """Returns libnumbrel with the signatures above, loaded once. The calls hold the interpreter
    lock (PyDLL): an evaluation is short, and one engine takes one call at a time anyway."""
    if "engine" not in _library:
        path = installed_path(ENGINE_LIBRARY_VARIABLE, "ENGINE_LIBRARY")
        load_library(path, "the engine library")  # the checks; the same file is loaded again below
        library = ctypes.PyDLL(path)
        for name, arguments, result in _SIGNATURES:
            try:
                function = getattr(library, name)
            except AttributeError:
                raise NumbrelError(f"{path}: not the engine library: it has no {name}", path=path) from None
            function.argtypes, function.restype = arguments, result
        _library["engine"] = library
    return _library["engine"]


def _text(raw: Optional[bytes]) -> str:
    return "" if raw is None else raw.decode("utf-8", "replace")


def _utf8(text: str, what: str) -> bytes:
    """text in UTF-8 for the C API, which takes texts ended by NUL: a NUL inside is a ValueError."""
    if "\0" in text:
        raise ValueError(f"{what} holds a NUL character")
    return text.encode("utf-8", "surrogatepass")


def _language(language: object) -> bytes:
    if text_value("language", language) not in LANGUAGES:
        raise ValueError(f"language needs one of {', '.join(LANGUAGES)}, not {language!r}")
    return language.encode("ascii")  # type: ignore[union-attr]


def message_text(code: int, language: str = "zh") -> str:
    """The message of the error code (0 to 9) as the message box words it, in "zh" (the default,
    the control's own) or "en"; code -1 gives the default caption. Another code is a ValueError."""
    raw = _engine_library().nb_message_text(int32_value("code", code), _language(language))
    if raw is None:
        raise ValueError(f"{code!r} is no error code (0 to 9, or -1 for the caption)")
    return _text(raw)


def _refusal(status: int, what: str) -> BaseException:
    """The exception of a status other than success."""
    if status == _STATUS_NO_MEMORY:
        return MemoryError(what)
    if status == _STATUS_BUSY:
        return NumbrelError(f"{what}: the engine is busy evaluating and cannot take the call", status=status)
    if status in _REFUSED_NAMES:
        return ValueError(f"{what}: {_REFUSED_NAMES[status]}")
    return NumbrelError(f"{what}: refused with status {status}", status=status)


def engine_version() -> str:
    """The version of the engine library that was loaded."""
    return _text(_engine_library().nb_version())


def _counts_of(fn: Callable[..., Any], args: ArgumentCounts) -> Tuple[int, int]:
    """The (fewest, most) argument counts of a host function, most -1 for no limit: args is a
    count, a (fewest, most) pair with most None for no limit, or None to read them from fn."""
    if args is None:
        try:
            parameters = inspect.signature(fn).parameters.values()
        except (TypeError, ValueError):
            raise TypeError("give the argument counts with args=: the callable's signature cannot be read") from None
        positional = [p for p in parameters if p.kind in (p.POSITIONAL_ONLY, p.POSITIONAL_OR_KEYWORD)]
        fewest = sum(1 for p in positional if p.default is p.empty)
        variadic = any(p.kind == p.VAR_POSITIONAL for p in parameters)
        # An expression calls a function with one argument at least: "f()" is no call.
        return max(fewest, 1), _ANY_COUNT if variadic else len(positional)
    if isinstance(args, tuple):
        if len(args) != 2:
            raise TypeError("args needs a count or a (fewest, most) pair")
        fewest = int32_value("the fewest arguments", args[0])
        most = _ANY_COUNT if args[1] is None else int32_value("the most arguments", args[1])
    else:
        fewest = most = int32_value("args", args)
    if fewest < 1 or (most != _ANY_COUNT and most < fewest):
        raise ValueError(f"args {args!r} is no range of argument counts (1 at least)")
    return fewest, most


class _Variables(Mapping[str, float]):
    """The variable table of an engine as a read-only mapping of names to values, live: it shows
    the table as it is now. Names are looked up as the engine reads them (letters in any case)."""

    def __init__(self, engine: "Engine") -> None:
        self._engine = engine

    def __getitem__(self, name: str) -> float:
        value = self._engine._lookup(name)
        if value is None:
            raise KeyError(name)
        return value

    def __iter__(self) -> Iterator[str]:
        return iter([name for name, _ in self._engine._items()])

    def __len__(self) -> int:
        return self._engine._count()

    def __contains__(self, name: object) -> bool:
        return isinstance(name, str) and self._engine._lookup(name) is not None

    def items(self):  # type: ignore[override]
        return self._engine._items()

    def __repr__(self) -> str:
        return f"{{{', '.join(f'{name!r}: {value!r}' for name, value in self._engine._items())}}}"


class Engine(NotCopyable):
    """One Numbrel engine: evaluates lines as the control does and keeps their numeric result,
    the errors, a table of variables and the three settings, with numbers in and out, functions
    of the host's own, and the message boxes handed to Python.

        e = numbrel.Engine()
        e.eval("x=2^10")          # '1024'
        e.variables["x"]          # 1024.0
        e.define("twice", lambda v: 2 * v)
        e.eval("twice(x)+1")      # '2049'

    An engine takes one call at a time: a call from another thread waits for the one running;
    a call from inside one of its own callbacks (a host function, on_message) is refused with a
    NumbrelError. close() (or a with block, or the garbage collector) gives it back."""

    def __init__(self, on_message: Optional[MessageHandler] = None, language: str = "zh") -> None:
        self._handle: Optional[int] = None
        library = _engine_library()
        self._lib = library
        self._lock = threading.Lock()
        self._callback_thread: Optional[int] = None
        self._messages: List[Message] = []
        self._on_message: Optional[MessageHandler] = None
        self._failure: Optional[BaseException] = None
        self._functions: Dict[str, Any] = {}
        self._variables = _Variables(self)
        handle = library.nb_engine_new()
        if not handle:
            raise MemoryError("nb_engine_new")
        self._handle = handle
        self._eval = library.nb_eval
        self._message_callback = _MessageHandler(self._show)
        if library.nb_set_message_handler(handle, self._message_callback, None) != 0:
            self.close()
            raise NumbrelError("the engine refused its message handler")
        try:
            self.on_message = on_message
            self.language = language
        except BaseException:
            self.close()
            raise

    # --- lifetime -------------------------------------------------------------------------

    def close(self) -> None:
        """Frees the engine; calling it again does nothing, any other call then a ValueError.
        It waits for a call running on another thread; from inside a callback of the engine's
        own evaluation it is refused with a NumbrelError."""
        if getattr(self, "_handle", None) is None:
            return
        if self._callback_thread == threading.get_ident():
            raise NumbrelError("the engine is busy evaluating and cannot be closed", status=_STATUS_BUSY)
        with self._lock:
            handle, self._handle = self._handle, None
            if handle is not None:
                self._lib.nb_engine_free(handle)

    def __enter__(self) -> "Engine":
        return self

    def __exit__(self, *_: object) -> None:
        self.close()

    def __del__(self) -> None:
        self.close()

    def __repr__(self) -> str:
        if self._handle is None:
            return "<numbrel.Engine closed>"
        return (f"<numbrel.Engine {len(self._variables)} variables, approximate_bit={self.approximate_bit}, "
                f"last line {self.expression!r}, error_number={self.error_number}>")

    # --- one call at a time -----------------------------------------------------------------

    def _enter(self, changes: bool) -> bool:
        """Takes the engine for one call; returns whether the lock was taken. Inside a callback
        of the engine's own evaluation (the lock is that evaluation's) a call that reads goes
        on, and one that changes the table or evaluates is refused, as the engine refuses it."""
        if not self._lock.acquire(False):
            if self._callback_thread == threading.get_ident():
                if changes:
                    raise NumbrelError("the engine is busy evaluating and cannot take the call",
                                       status=_STATUS_BUSY)
                return False
            self._lock.acquire()
        if self._handle is None:
            self._lock.release()
            raise ValueError("the engine is closed")
        return True

    def _call(self, name: str, *arguments: Any, changes: bool = False) -> Any:
        locked = self._enter(changes)
        try:
            return getattr(self._lib, name)(self._handle, *arguments)
        finally:
            if locked:
                self._lock.release()

    @staticmethod
    def _check(what: str, status: int) -> None:
        if status != _STATUS_OK:
            raise _refusal(status, what)

    # --- evaluation -----------------------------------------------------------------------

    def eval(self, line: str) -> str:
        """Evaluates one line and returns the result text ("Error" after an error, "" for a blank
        line, "Numbrel Note Line" for a comment). A line that is not a str is a TypeError, one
        holding NUL a ValueError. The messages start afresh; an exception of a callback (a host
        function's other than ValueError and ArithmeticError, on_message's) is raised here once
        the evaluation has ended."""
        if line.__class__ is not str and not isinstance(line, str):
            raise TypeError(f"eval() needs a str, not {type(line).__name__}")
        if "\0" in line:
            raise ValueError("the line holds a NUL character")
        lock = self._lock
        if not lock.acquire(False):
            self._enter(True)
        try:
            if self._messages:
                self._messages = []
            handle = self._handle
            if handle is None:
                raise ValueError("the engine is closed")
            result = self._eval(handle, line.encode("utf-8", "surrogatepass"))
            failure = self._failure
            if failure is not None:
                self._failure = None
        finally:
            lock.release()
        if failure is not None:
            raise failure
        if result is None:
            raise MemoryError("nb_eval")
        return result.decode("utf-8", "replace")

    @property
    def expression(self) -> str:
        """The last line as the engine left it: characters normalized, an expression's comment
        cut off."""
        return _text(self._call("nb_expression"))

    @property
    def numerical_result(self) -> float:
        """The value of the last evaluation (0 after an error)."""
        return self._call("nb_numeric_result")

    @property
    def error_number(self) -> int:
        """The code of the last error of the last evaluation (0 to 9), -1 when it raised none, as
        the control's ErrorNumber reports it. The message box shows the first error
        (first_error), which may be another code."""
        return self._call("nb_error_number")

    @property
    def first_error(self) -> int:
        """The code of the first error of the last evaluation, the one the message box shows, or
        -1 when it raised none."""
        return self._call("nb_first_error")

    @property
    def error_detail(self) -> Optional[str]:
        """The text at which the first error was raised (the undefined name, the unknown
        character, the function whose argument failed, the constant assigned), or None where the
        engine does not know it or there was no error."""
        raw = self._call("nb_error_detail")
        return None if not raw else raw.decode("utf-8", "replace")

    @property
    def error_captured(self) -> bool:
        """Whether the last evaluation raised an error."""
        return self.error_number != -1

    # --- settings -------------------------------------------------------------------------

    @property
    def approximate_bit(self) -> int:
        """The decimal places (0 to 22) to which every operator and function result is rounded;
        other values leave rounding off (the default -1). Takes a 32-bit integer (a float is
        rounded to the nearest, ties to even); anything else is a TypeError, a value beyond 32
        bits an OverflowError."""
        return self._call("nb_approximate_bit")

    @approximate_bit.setter
    def approximate_bit(self, value: int) -> None:
        self._check("approximate_bit", self._call("nb_set_approximate_bit", int32_value("approximate_bit", value)))

    @property
    def error_show_enabled(self) -> bool:
        """Whether an evaluation's first error is shown as a message box (to on_message, or into
        messages); on by default. Takes a bool (or an integer, 0 being false); a text or None is
        a TypeError."""
        return self._call("nb_error_show") != 0

    @error_show_enabled.setter
    def error_show_enabled(self, value: bool) -> None:
        self._check("error_show_enabled",
                    self._call("nb_set_error_show", 1 if bool_value("error_show_enabled", value) else 0))

    @property
    def error_window_caption(self) -> str:
        """The caption of the message box. Takes a str, stored as given (the control's setter
        turns a blank one into its built-in caption; the engine does not). None or bytes is a
        TypeError."""
        return _text(self._call("nb_error_caption"))

    @error_window_caption.setter
    def error_window_caption(self, value: str) -> None:
        caption = _utf8(text_value("error_window_caption", value), "the caption")
        self._check("error_window_caption", self._call("nb_set_error_caption", caption))

    @property
    def language(self) -> str:
        """The language of the message box's text and of the default caption: "zh" (the
        default, the control's own) or "en". Changing it turns a caption that was the default
        into the new language's default; another value is a ValueError."""
        return _text(self._call("nb_messages"))

    @language.setter
    def language(self, value: str) -> None:
        self._check("language", self._call("nb_set_messages", _language(value)))

    # --- message boxes --------------------------------------------------------------------

    @property
    def messages(self) -> List[Message]:
        """The (caption, text) of each message box of the last eval() when on_message is None:
        at most one, the evaluation's first error."""
        return self._messages

    @property
    def on_message(self) -> Optional[MessageHandler]:
        """A callable taking (caption, text) of each message box, or None to collect them in
        messages. An exception it raises reaches the caller of eval() once the call returns."""
        return self._on_message

    @on_message.setter
    def on_message(self, handler: Optional[MessageHandler]) -> None:
        if handler is not None and not callable(handler):
            raise TypeError(f"on_message needs a callable or None, not {type(handler).__name__}")
        self._on_message = handler

    def _show(self, _user: Any, caption: Optional[bytes], text: Optional[bytes]) -> None:
        outer, self._callback_thread = self._callback_thread, threading.get_ident()
        try:
            message = (_text(caption), _text(text))
            if self._on_message is not None:
                self._on_message(*message)
            else:
                self._messages.append(message)
        except BaseException as failure:  # noqa: BLE001 - raised again by eval()
            self._failure = self._failure or failure
        finally:
            self._callback_thread = outer

    # --- variables ------------------------------------------------------------------------

    @property
    def variables(self) -> Mapping[str, float]:
        """The variable table as a mapping of names to values, in the order the names came into
        being; it follows the table as it changes. Set a value with set(), empty it with clear()."""
        return self._variables

    @property
    def vars_list(self) -> str:
        """The printable listing of the variables ("name\\t=\\t value\\r\\n" each) as the last
        evaluation left it: clear() and set() change the table, not this listing."""
        return _text(self._call("nb_vars_list"))

    def set(self, name: str, value: float) -> None:
        """Gives the variable name the value (a real number), creating it when it is new; the
        listing (vars_list) is rebuilt. A name the language cannot hold as a variable (a
        function, a constant, a word operator, not a name) or a value that is not finite is a
        ValueError; a value that is not a real number a TypeError."""
        if isinstance(value, bool) or not isinstance(value, numbers.Real):
            raise TypeError(f"a variable's value needs a real number, not {type(value).__name__}")
        number = float(value)
        if not math.isfinite(number):
            raise ValueError(f"a variable's value needs a finite number, not {number!r}")
        encoded = _utf8(text_value("a variable name", name), "the name")
        self._check(f"{name!r} cannot be a variable", self._call("nb_set_variable", encoded, number, changes=True))

    def _lookup(self, name: str) -> Optional[float]:
        if not isinstance(name, str) or "\0" in name:
            return None
        value = c_double()
        if self._call("nb_get_variable", name.encode("utf-8", "surrogatepass"), byref(value)) != 0:
            return None
        return value.value

    def _count(self) -> int:
        return self._call("nb_variable_count")

    def _items(self) -> List[Tuple[str, float]]:
        locked = self._enter(False)
        try:
            handle, library = self._handle, self._lib
            items = []
            name, value = c_char_p(), c_double()
            for index in range(library.nb_variable_count(handle)):
                if library.nb_variable_at(handle, index, byref(name), byref(value)) == 0:
                    items.append((_text(name.value), value.value))
            return items
        finally:
            if locked:
                self._lock.release()

    def clear(self) -> None:
        """Forgets every variable (vars_list keeps the last evaluation's listing until the next
        one, as the control's does; variables shows the table itself)."""
        self._check("clear", self._call("nb_clear_variables", changes=True))

    # --- host functions -------------------------------------------------------------------

    def define(self, name: str, fn: Callable[..., float], args: ArgumentCounts = None) -> None:
        """Adds the function name to this engine: the language calls fn with the argument values
        as floats and takes its result (a real number) as a built-in function's, rounded by
        approximate_bit. args is the number of arguments, a (fewest, most) pair (most None for
        any number), or None to read them from fn's signature. A wrong count in an expression is
        error 5, and so is a ValueError or ArithmeticError that fn raises (a domain error); any
        other exception is error 5 too and is raised again by eval(). A name that is a built-in
        function or alias, a constant, a word operator or not a name is a ValueError."""
        if not callable(fn):
            raise TypeError(f"define() needs a callable, not {type(fn).__name__}")
        fewest, most = _counts_of(fn, args)
        encoded = _utf8(text_value("a function name", name), "the name")

        def call(_user: Any, values: Any, count: int, result: Any) -> int:
            outer, self._callback_thread = self._callback_thread, threading.get_ident()
            try:
                answer = fn(*[values[i] for i in range(count)])
                if isinstance(answer, bool) or not isinstance(answer, numbers.Real):
                    raise TypeError(f"the function {name} returned {type(answer).__name__}, not a number")
                # An infinite result is error 6 and NaN error 9, as the engine takes them.
                result[0] = float(answer)
                return 0
            except (ValueError, ArithmeticError):
                return 1
            except BaseException as failure:  # noqa: BLE001 - raised again by eval()
                self._failure = self._failure or failure
                return 1
            finally:
                self._callback_thread = outer

        callback = _Function(call)
        self._check(f"{name!r} cannot be defined", self._call("nb_define_function", encoded, fewest, most,
                                                             callback, None, changes=True))
        # The engine keeps calling it: it lives as long as this object.
        self._functions[name.lower()] = callback

"""The Numbrel control from Python, through the component runtime and ctypes: the class Control.

    import numbrel
    with numbrel.Control() as c:
        print(c.eval("sum(1,2,3)^2"))     # 36
        c.eval("a=5")
        print(c.get("a"), c.vars_list)

Control() loads the installed control file Numbrel.ocx and asks its class object for one
instance, without the class registry. The runtime and the control file are found beside the
module's install location, or through the environment variables NUMBREL_COMPONENT_LIBRARY and
NUMBREL_CONTROL_FILE. A failing call of the component layer raises NumbrelError, which carries
the status and its text.
"""

from __future__ import annotations

import ctypes
import threading
from ctypes import (CFUNCTYPE, POINTER, Structure, Union, byref, c_char_p, c_double, c_int16, c_int32,
                    c_uint8, c_uint16, c_uint32, c_void_p)

from typing import Any, Callable, Dict, List, Optional, Sequence, Tuple

from ._common import (NotCopyable, NumbrelError, bool_value, installed_path, int32_value, line_value,
                      load_library, text_value)

__all__ = ["Control"]

RUNTIME_VARIABLE = "NUMBREL_COMPONENT_LIBRARY"
CONTROL_FILE_VARIABLE = "NUMBREL_CONTROL_FILE"

_S_OK = 0
_E_NO_INTERFACE = -0x7FFFBFFE  # 0x80004002
_E_POINTER = -0x7FFFBFFD  # 0x80004003
_E_FAIL = -0x7FFFBFFB  # 0x80004005
_E_WRONG_THREAD = -0x7FFEFEF2  # 0x8001010E

_VT_EMPTY, _VT_INT16, _VT_INT32, _VT_DOUBLE, _VT_TEXT, _VT_BOOL = 0, 2, 3, 5, 8, 11
_VT_BYREF = 0x4000
_TRUE, _FALSE = -1, 0

_DISPATCH_METHOD, _DISPATCH_PROPERTY_GET, _DISPATCH_PROPERTY_PUT = 0x1, 0x2, 0x4
_DISPID_PROPERTY_PUT = -3

_DISPID_CLEAR_VAR_LIST = 0x60030031
_DISPID_GET_VARIABLE_VALUE = 0x60030032
_DISPID_GET_EXPRESSION_VALUE = 0x60030034
_DISPID_ERROR_SHOW_ENABLED = 0x68030005
_DISPID_NUMERICAL_RESULT = 0x68030004
_DISPID_VARS_LIST = 0x68030003
_DISPID_ERROR_CAPTURED = 0x68030002
_DISPID_ERROR_NUMBER = 0x68030001
_DISPID_ERROR_WINDOW_CAPTION = 0x68030000
_DISPID_APPROXIMATE_BIT = 0x68030036


class _Guid(Structure):
    _fields_ = [("Data1", c_uint32), ("Data2", c_uint16), ("Data3", c_uint16), ("Data4", c_uint8 * 8)]

    def __eq__(self, other):
        return bytes(self) == bytes(other)


class _Value(Union):
    _fields_ = [("Bool", c_int16), ("Int16", c_int16), ("Int32", c_int32), ("Double", c_double),
                ("Text", c_void_p), ("TextRef", POINTER(c_void_p))]


class _Variant(Structure):
    _fields_ = [("Type", c_uint16), ("Reserved1", c_uint16), ("Reserved2", c_uint16),
                ("Reserved3", c_uint16), ("Value", _Value)]


class _DispParams(Structure):
    _fields_ = [("Args", POINTER(_Variant)), ("NamedArgIds", POINTER(c_int32)), ("ArgCount", c_uint32),
                ("NamedArgCount", c_uint32)]


class _Size(Structure):
    _fields_ = [("Width", c_int32), ("Height", c_int32)]


# Function types of the vtable slots used here; the first argument is the interface itself.
_QueryInterface = CFUNCTYPE(c_int32, c_void_p, POINTER(_Guid), POINTER(c_void_p))
_AddRef = CFUNCTYPE(c_uint32, c_void_p)
_Release = CFUNCTYPE(c_uint32, c_void_p)
_Invoke = CFUNCTYPE(c_int32, c_void_p, c_int32, c_uint32, c_uint16, POINTER(_DispParams), POINTER(_Variant),
                    POINTER(c_uint32))
_CreateInstance = CFUNCTYPE(c_int32, c_void_p, c_void_p, POINTER(_Guid), POINTER(c_void_p))
_SetSite = CFUNCTYPE(c_int32, c_void_p, c_void_p)
_InitNew = CFUNCTYPE(c_int32, c_void_p)
_OnPropertyChanged = CFUNCTYPE(c_int32, c_void_p, c_int32, c_void_p)
_ShowMessage = CFUNCTYPE(c_int32, c_void_p, c_void_p, c_void_p)
_Extent = CFUNCTYPE(c_int32, c_void_p, POINTER(_Size))
_GetClassObject = CFUNCTYPE(c_int32, POINTER(_Guid), POINTER(_Guid), POINTER(c_void_p))

# Slots counted from 0: the unknown interface's three, then each interface's own.
_SLOT_QUERY_INTERFACE, _SLOT_RELEASE = 0, 2
_SLOT_INVOKE = 6
_SLOT_CREATE_INSTANCE = 3
_SLOT_SET_SITE, _SLOT_INIT_NEW = 3, 5


class _SiteVtbl(Structure):
    _fields_ = [("QueryInterface", _QueryInterface), ("AddRef", _AddRef), ("Release", _Release),
                ("OnPropertyChanged", _OnPropertyChanged), ("ShowMessage", _ShowMessage),
                ("SetExtent", _Extent), ("GetExtent", _Extent)]


class _SiteFace(Structure):
    _fields_ = [("Vtbl", POINTER(_SiteVtbl))]


def _status_error(what: str, status: int) -> NumbrelError:
    """The NumbrelError of a call of the component layer that returned status."""
    text = _runtime().NbStatusText(status).decode("utf-8")
    return NumbrelError(f"{what}: 0x{status & 0xFFFFFFFF:08X} ({text})", status=status, text=text)


_loaded: Dict[str, Any] = {}


def _runtime():
    """Returns the component runtime, loaded once with the signatures used here."""
    if "runtime" not in _loaded:
        lib = load_library(installed_path(RUNTIME_VARIABLE, "RUNTIME"), "the component runtime")
        lib.NbStatusText.argtypes, lib.NbStatusText.restype = [c_int32], c_char_p
        lib.NbStringAlloc.argtypes, lib.NbStringAlloc.restype = [c_void_p, c_uint32], c_void_p
        lib.NbStringFree.argtypes, lib.NbStringFree.restype = [c_void_p], None
        lib.NbStringLength.argtypes, lib.NbStringLength.restype = [c_void_p], c_uint32
        lib.NbVariantInit.argtypes, lib.NbVariantInit.restype = [POINTER(_Variant)], None
        lib.NbVariantClear.argtypes, lib.NbVariantClear.restype = [POINTER(_Variant)], c_int32
        _loaded["runtime"] = lib
    return _loaded["runtime"]


def _guid(name):
    return _Guid.in_dll(_runtime(), name)


def _class_object_entry(path: str) -> Any:
    """Returns DllGetClassObject of the control file at path; the file stays loaded. A file that
    is not a control file (it has no such entry point) is a NumbrelError naming it."""
    if path not in _loaded:
        library = load_library(path, "the control file")
        try:
            _loaded[path] = _GetClassObject(("DllGetClassObject", library))
        except AttributeError:
            raise NumbrelError(f"{library._name}: not a control file: it has no DllGetClassObject",
                               path=library._name) from None
    return _loaded[path]


def _slot(interface, index, prototype):
    """Returns the function in slot index of the interface pointer's vtable."""
    vtable = ctypes.cast(interface, POINTER(POINTER(c_void_p)))[0]
    return prototype(vtable[index])


def _release(interface):
    _slot(interface, _SLOT_RELEASE, _Release)(interface)


def _check(what: str, status: int) -> int:
    if status < 0:
        raise _status_error(what, status)
    return status


def _new_text(text: str) -> int:
    units = text.encode("utf-16-le", "surrogatepass")
    raw = _runtime().NbStringAlloc(units, len(units) // 2)
    if not raw:
        raise MemoryError("NbStringAlloc")
    return raw


def _read_text(raw):
    if not raw:
        return ""
    length = _runtime().NbStringLength(raw)
    return ctypes.string_at(raw, 2 * length).decode("utf-16-le", "surrogatepass")


def _from_variant(variant):
    kind = variant.Type
    if kind == _VT_TEXT:
        return _read_text(variant.Value.Text)
    if kind == _VT_BOOL:
        return variant.Value.Bool != _FALSE
    if kind == _VT_DOUBLE:
        return variant.Value.Double
    if kind == _VT_INT32:
        return variant.Value.Int32
    if kind == _VT_INT16:
        return variant.Value.Int16
    return None


def _to_variant(value, variant):
    """Fills variant with value; a text variant then owns a new text, freed by NbVariantClear."""
    if isinstance(value, bool):
        variant.Type, variant.Value.Bool = _VT_BOOL, _TRUE if value else _FALSE
    elif isinstance(value, int):
        variant.Type, variant.Value.Int32 = _VT_INT32, int32_value("an integer argument", value)
    elif isinstance(value, str):
        variant.Type, variant.Value.Text = _VT_TEXT, _new_text(value)
    else:
        raise TypeError(f"cannot pass {type(value).__name__} to the control")


class _Site:
    """The container's side for the control: takes its message boxes and its extent."""

    def __init__(self, on_message):
        self.on_message = on_message
        self.messages = []
        self.extent = _Size(0, 0)
        self.failure = None
        self._vtbl = _SiteVtbl(_QueryInterface(self._query), _AddRef(lambda _: 1), _Release(lambda _: 1),
                               _OnPropertyChanged(lambda *_: _S_OK), _ShowMessage(self._show),
                               _Extent(self._set_extent), _Extent(self._get_extent))
        self.face = _SiteFace(ctypes.pointer(self._vtbl))

    def _query(self, interface, iid, out):
        if not out or not iid:
            return _E_POINTER
        if iid.contents == _guid("NbIidUnknown") or iid.contents == _guid("NbIidSite"):
            out[0] = interface
            return _S_OK
        out[0] = None
        return _E_NO_INTERFACE

    def _show(self, _interface, caption, text):
        # An exception of the user's callable must not unwind through the control; it is
        # raised again when the call that showed the message returns.
        try:
            message = (_read_text(caption), _read_text(text))
            if self.on_message is not None:
                self.on_message(*message)
            else:
                self.messages.append(message)
            return _S_OK
        except BaseException as failure:  # noqa: BLE001 - handed on to the caller
            self.failure = self.failure or failure
            return _E_FAIL

    def _set_extent(self, _interface, extent):
        if not extent:
            return _E_POINTER
        self.extent = _Size(extent.contents.Width, extent.contents.Height)
        return _S_OK

    def _get_extent(self, _interface, extent):
        if not extent:
            return _E_POINTER
        extent[0] = self.extent
        return _S_OK


Message = Tuple[str, str]
MessageHandler = Callable[[str, str], Any]


class Control(NotCopyable):
    """One instance of the Numbrel control, called through its dispatch interface as a host of
    the component calls it. Use it on the thread that created it; give it back with close() or a
    with block (the garbage collector does it otherwise).

    The message boxes that an evaluation shows (when error_show_enabled is on) go to on_message,
    a callable taking (caption, text), when one is set; otherwise they are collected in messages,
    which each eval() starts afresh. The box shows the evaluation's first error; error_number
    reports its last."""

    def __init__(self, control_file: Optional[str] = None, on_message: Optional[MessageHandler] = None) -> None:
        # Everything close() and __del__ look at exists before anything can fail.
        self._dispatch: Optional[c_void_p] = None
        self._control: Optional[c_void_p] = None
        self._thread = threading.get_ident()
        self._expression = ""
        self._site = _Site(on_message)
        self._dispatch = self._create(control_file or installed_path(CONTROL_FILE_VARIABLE, "CONTROL_FILE"))
        try:
            self._place()
        except BaseException:
            self.close()
            raise

    @staticmethod
    def _create(path: str) -> c_void_p:
        factory = c_void_p()
        _check("DllGetClassObject",
               _class_object_entry(path)(byref(_guid("NbClsidNumbrel")), byref(_guid("NbIidClassFactory")),
                                         byref(factory)))
        if not factory:
            raise NumbrelError(f"DllGetClassObject of {path} succeeded without a class object", path=path)
        try:
            dispatch = c_void_p()
            _check("CreateInstance", _slot(factory, _SLOT_CREATE_INSTANCE, _CreateInstance)(
                factory, None, byref(_guid("NbIidDispatch")), byref(dispatch)))
            if not dispatch:
                raise NumbrelError(f"CreateInstance of {path} succeeded without an object", path=path)
            return dispatch
        finally:
            _release(factory)

    def _place(self) -> None:
        """Gives the control its site and the settings of a newly placed control."""
        assert self._dispatch is not None
        control = c_void_p()
        _check("QueryInterface", _slot(self._dispatch, _SLOT_QUERY_INTERFACE, _QueryInterface)(
            self._dispatch, byref(_guid("NbIidControl")), byref(control)))
        if not control:
            raise NumbrelError("QueryInterface succeeded without an interface")
        self._control = control
        _check("SetSite", _slot(control, _SLOT_SET_SITE, _SetSite)(control, ctypes.addressof(self._site.face)))
        _check("InitNew", _slot(control, _SLOT_INIT_NEW, _InitNew)(control))

    def __repr__(self) -> str:
        if self._dispatch is None:
            return "<numbrel.Control closed>"
        return f"<numbrel.Control on thread {self._thread}, last line {self._expression!r}>"

    @property
    def expression(self) -> str:
        """The line of the last eval() as the control left it: characters normalized, an
        expression's comment cut off."""
        return self._expression

    @property
    def messages(self) -> List[Message]:
        """The (caption, text) of each message box of the last eval() when on_message is None."""
        return self._site.messages

    @property
    def on_message(self) -> Optional[MessageHandler]:
        """A callable taking (caption, text) of each message box, or None to collect them in
        messages. An exception it raises reaches the caller of eval() once the call returns."""
        return self._site.on_message

    @on_message.setter
    def on_message(self, handler: Optional[MessageHandler]) -> None:
        if handler is not None and not callable(handler):
            raise TypeError(f"on_message needs a callable or None, not {type(handler).__name__}")
        self._site.on_message = handler

    def close(self) -> None:
        """Takes the site back and releases the instance; calling it again does nothing."""
        control = getattr(self, "_control", None)
        if control is not None:
            _slot(control, _SLOT_SET_SITE, _SetSite)(control, None)
            _release(control)
            self._control = None
        dispatch = getattr(self, "_dispatch", None)
        if dispatch is not None:
            _release(dispatch)
            self._dispatch = None

    def __enter__(self) -> "Control":
        return self

    def __exit__(self, *_: object) -> None:
        self.close()

    def __del__(self) -> None:
        self.close()

    def _invoke(self, what: str, member: int, flags: int, args: Sequence[_Variant] = (),
                named: Optional[int] = None, fresh: bool = False) -> Any:
        """Calls member with args (already variants, in call order); returns the result. fresh
        starts the messages afresh; a call that the layer refuses leaves them (and everything
        else of this object) as they were."""
        if self._dispatch is None:
            raise ValueError("the control is closed")
        if threading.get_ident() != self._thread:
            # Refused here, before anything of the creator's changes; the control refuses such a
            # call with the same status.
            raise _status_error(what, _E_WRONG_THREAD)
        count = len(args)
        array = (_Variant * max(count, 1))(*reversed(args))
        named_ids = (c_int32 * 1)(named) if named is not None else None
        params = _DispParams(array, named_ids, count, 1 if named is not None else 0)
        result = _Variant()
        site = self._site
        saved = site.messages, site.failure
        if fresh:
            site.messages = []
        site.failure = None
        status = _slot(self._dispatch, _SLOT_INVOKE, _Invoke)(self._dispatch, member, 0, flags, byref(params),
                                                              byref(result), None)
        try:
            if status < 0:
                site.messages, site.failure = saved
                raise _status_error(what, status)
            failure, site.failure = site.failure, saved[1]
            if failure is not None:
                raise failure
            return _from_variant(result)
        finally:
            _runtime().NbVariantClear(byref(result))

    def _get(self, what: str, member: int) -> Any:
        return self._invoke(what, member, _DISPATCH_PROPERTY_GET)

    def _put(self, what: str, member: int, value: Any) -> None:
        argument = _Variant()
        _to_variant(value, argument)
        try:
            self._invoke(what, member, _DISPATCH_PROPERTY_PUT, [argument], named=_DISPID_PROPERTY_PUT)
        finally:
            _runtime().NbVariantClear(byref(argument))

    def eval(self, text: str) -> str:
        """Evaluates one line and returns the result text; expression then holds the line as
        the control left it. A text that is not a str is a TypeError."""
        line = c_void_p(_new_text(line_value(text)))
        argument = _Variant()
        argument.Type = _VT_TEXT | _VT_BYREF
        argument.Value.TextRef = ctypes.pointer(line)
        try:
            result = self._invoke("GetExpressionValue", _DISPID_GET_EXPRESSION_VALUE, _DISPATCH_METHOD, [argument],
                                  fresh=True)
            self._expression = _read_text(line.value)
            return result
        finally:
            _runtime().NbStringFree(line.value)

    def get(self, name: str) -> str:
        """Returns the text of the variable name ("" when there is none)."""
        argument = _Variant()
        _to_variant(text_value("a variable name", name), argument)
        try:
            return self._invoke("GetVariableValue", _DISPID_GET_VARIABLE_VALUE, _DISPATCH_METHOD, [argument])
        finally:
            _runtime().NbVariantClear(byref(argument))

    def clear(self) -> None:
        """Forgets every variable (ClearVarList); vars_list keeps the last evaluation's listing."""
        self._invoke("ClearVarList", _DISPID_CLEAR_VAR_LIST, _DISPATCH_METHOD)

    @property
    def numerical_result(self) -> float:
        """NumericalResult: the value of the last evaluation (0 after an error)."""
        return self._get("NumericalResult", _DISPID_NUMERICAL_RESULT)

    @property
    def error_captured(self) -> bool:
        """ErrorCaptured: whether the last evaluation raised an error."""
        return self._get("ErrorCaptured", _DISPID_ERROR_CAPTURED)

    @property
    def error_number(self) -> int:
        """ErrorNumber: the code of the last error of the last evaluation (0 to 9), -1 when it
        raised none. The message box shows the first error, which may be another code."""
        return self._get("ErrorNumber", _DISPID_ERROR_NUMBER)

    @property
    def vars_list(self) -> str:
        """VarsList: the variable listing as the last evaluation left it (read only)."""
        return self._get("VarsList", _DISPID_VARS_LIST)

    @property
    def approximate_bit(self) -> int:
        """ApproximateBit: the decimal places to which results are rounded when 0 to 22, else
        no rounding. Takes a 32-bit integer (a float is rounded to the nearest, ties to even);
        anything else is a TypeError, a value beyond 32 bits an OverflowError."""
        return self._get("ApproximateBit", _DISPID_APPROXIMATE_BIT)

    @approximate_bit.setter
    def approximate_bit(self, value: int) -> None:
        self._put("ApproximateBit", _DISPID_APPROXIMATE_BIT, int32_value("ApproximateBit", value))

    @property
    def error_show_enabled(self) -> bool:
        """ErrorShowEnabled: whether an evaluation's first error is shown as a message box. Takes
        a bool (or an integer, 0 being false); a text or None is a TypeError."""
        return self._get("ErrorShowEnabled", _DISPID_ERROR_SHOW_ENABLED)

    @error_show_enabled.setter
    def error_show_enabled(self, value: bool) -> None:
        self._put("ErrorShowEnabled", _DISPID_ERROR_SHOW_ENABLED, bool_value("ErrorShowEnabled", value))

    @property
    def error_window_caption(self) -> str:
        """ErrorWindowCaption: the caption of the message box. Takes a str (a blank one gives the
        built-in caption); None or bytes is a TypeError."""
        return self._get("ErrorWindowCaption", _DISPID_ERROR_WINDOW_CAPTION)

    @error_window_caption.setter
    def error_window_caption(self, value: str) -> None:
        self._put("ErrorWindowCaption", _DISPID_ERROR_WINDOW_CAPTION, text_value("ErrorWindowCaption", value))

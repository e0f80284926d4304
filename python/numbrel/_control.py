"""The Numbrel control from Python, through the component runtime and ctypes.

    import numbrel
    with numbrel.Engine() as e:
        print(e.eval("sum(1,2,3)^2"))     # 36
        e.eval("a=5")
        print(e.get("a"), e.vars_list)

Engine() loads the installed control file Numbrel.ocx and asks its class object for one
instance, without the class registry. The runtime and the control file are found beside the
module's install location, or through the environment variables NUMBREL_COMPONENT_LIBRARY and
NUMBREL_CONTROL_FILE. A failing call of the component layer raises NumbrelError, which carries
the status and its text.
"""

import ctypes
import os
from ctypes import (CFUNCTYPE, POINTER, Structure, Union, byref, c_char_p, c_double, c_int16, c_int32,
                    c_uint8, c_uint16, c_uint32, c_void_p)

__all__ = ["Engine", "NumbrelError"]

RUNTIME_VARIABLE = "NUMBREL_COMPONENT_LIBRARY"
CONTROL_FILE_VARIABLE = "NUMBREL_CONTROL_FILE"

_S_OK = 0
_E_NO_INTERFACE = -0x7FFFBFFE  # 0x80004002
_E_POINTER = -0x7FFFBFFD  # 0x80004003
_E_FAIL = -0x7FFFBFFB  # 0x80004005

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


class NumbrelError(Exception):
    """A call of the component layer failed: status is its code, text the layer's description."""

    def __init__(self, what, status):
        self.status = status & 0xFFFFFFFF
        self.text = _runtime().NbStatusText(status).decode("utf-8")
        super().__init__(f"{what}: 0x{self.status:08X} ({self.text})")


_loaded = {}


def _installed_path(variable, attribute):
    """Returns $variable, else the path that the install recorded relative to this folder."""
    path = os.environ.get(variable)
    if path:
        return path
    try:
        from . import _location
    except ImportError:
        raise FileNotFoundError(f"numbrel is not installed here; set {variable}") from None
    return os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), getattr(_location, attribute)))


def _runtime():
    """Returns the component runtime, loaded once with the signatures used here."""
    if "runtime" not in _loaded:
        lib = ctypes.CDLL(_installed_path(RUNTIME_VARIABLE, "RUNTIME"))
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


def _class_object_entry(path):
    """Returns DllGetClassObject of the control file at path; the file stays loaded."""
    if path not in _loaded:
        _loaded[path] = _GetClassObject(("DllGetClassObject", ctypes.CDLL(path)))
    return _loaded[path]


def _slot(interface, index, prototype):
    """Returns the function in slot index of the interface pointer's vtable."""
    vtable = ctypes.cast(interface, POINTER(POINTER(c_void_p)))[0]
    return prototype(vtable[index])


def _release(interface):
    _slot(interface, _SLOT_RELEASE, _Release)(interface)


def _check(what, status):
    if status < 0:
        raise NumbrelError(what, status)
    return status


def _new_text(text):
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
        variant.Type, variant.Value.Int32 = _VT_INT32, value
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


class Engine:
    """One instance of the Numbrel control. Use it on the thread that created it; give it back
    with close() or a with block (the garbage collector does it otherwise).

    The message boxes that an evaluation shows (when error_show_enabled is on) go to on_message,
    a callable taking (caption, text), when one is set; otherwise they are collected in messages,
    which each eval() starts afresh."""

    def __init__(self, control_file=None, on_message=None):
        self._dispatch = None
        self._control = None
        self.expression = ""
        self._site = _Site(on_message)
        self._dispatch = self._create(control_file or _installed_path(CONTROL_FILE_VARIABLE, "CONTROL_FILE"))
        try:
            self._place()
        except BaseException:
            self.close()
            raise

    @staticmethod
    def _create(path):
        factory = c_void_p()
        _check("DllGetClassObject",
               _class_object_entry(path)(byref(_guid("NbClsidNumbrel")), byref(_guid("NbIidClassFactory")),
                                         byref(factory)))
        try:
            dispatch = c_void_p()
            _check("CreateInstance", _slot(factory, _SLOT_CREATE_INSTANCE, _CreateInstance)(
                factory, None, byref(_guid("NbIidDispatch")), byref(dispatch)))
            return dispatch
        finally:
            _release(factory)

    def _place(self):
        """Gives the control its site and the settings of a newly placed control."""
        control = c_void_p()
        _check("QueryInterface", _slot(self._dispatch, _SLOT_QUERY_INTERFACE, _QueryInterface)(
            self._dispatch, byref(_guid("NbIidControl")), byref(control)))
        self._control = control
        _check("SetSite", _slot(control, _SLOT_SET_SITE, _SetSite)(control, ctypes.addressof(self._site.face)))
        _check("InitNew", _slot(control, _SLOT_INIT_NEW, _InitNew)(control))

    @property
    def messages(self):
        """The (caption, text) of each message box of the last eval() when on_message is None."""
        return self._site.messages

    @property
    def on_message(self):
        return self._site.on_message

    @on_message.setter
    def on_message(self, handler):
        self._site.on_message = handler

    def close(self):
        """Takes the site back and releases the instance; calling it again does nothing."""
        if self._control is not None:
            _slot(self._control, _SLOT_SET_SITE, _SetSite)(self._control, None)
            _release(self._control)
            self._control = None
        if self._dispatch is not None:
            _release(self._dispatch)
            self._dispatch = None

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def __del__(self):
        self.close()

    def _invoke(self, what, member, flags, args=(), named=None):
        """Calls member with args (already variants, in call order); returns the result."""
        if self._dispatch is None:
            raise ValueError("the engine is closed")
        count = len(args)
        array = (_Variant * max(count, 1))(*reversed(args))
        named_ids = (c_int32 * 1)(named) if named is not None else None
        params = _DispParams(array, named_ids, count, 1 if named is not None else 0)
        result = _Variant()
        self._site.failure = None
        status = _slot(self._dispatch, _SLOT_INVOKE, _Invoke)(self._dispatch, member, 0, flags, byref(params),
                                                              byref(result), None)
        try:
            _check(what, status)
            if self._site.failure is not None:
                raise self._site.failure
            return _from_variant(result)
        finally:
            _runtime().NbVariantClear(byref(result))

    def _get(self, what, member):
        return self._invoke(what, member, _DISPATCH_PROPERTY_GET)

    def _put(self, what, member, value):
        argument = _Variant()
        _to_variant(value, argument)
        try:
            self._invoke(what, member, _DISPATCH_PROPERTY_PUT, [argument], named=_DISPID_PROPERTY_PUT)
        finally:
            _runtime().NbVariantClear(byref(argument))

    def eval(self, text):
        """Evaluates one line and returns the result text; expression then holds the line as
        the control left it."""
        self._site.messages = []
        line = c_void_p(_new_text(text))
        argument = _Variant()
        argument.Type = _VT_TEXT | _VT_BYREF
        argument.Value.TextRef = ctypes.pointer(line)
        try:
            result = self._invoke("GetExpressionValue", _DISPID_GET_EXPRESSION_VALUE, _DISPATCH_METHOD, [argument])
            self.expression = _read_text(line.value)
            return result
        finally:
            _runtime().NbStringFree(line.value)

    def get(self, name):
        """Returns the text of the variable name."""
        argument = _Variant()
        _to_variant(name, argument)
        try:
            return self._invoke("GetVariableValue", _DISPID_GET_VARIABLE_VALUE, _DISPATCH_METHOD, [argument])
        finally:
            _runtime().NbVariantClear(byref(argument))

    def clear(self):
        """Forgets every variable."""
        self._invoke("ClearVarList", _DISPID_CLEAR_VAR_LIST, _DISPATCH_METHOD)

    @property
    def numerical_result(self):
        return self._get("NumericalResult", _DISPID_NUMERICAL_RESULT)

    @property
    def error_captured(self):
        return self._get("ErrorCaptured", _DISPID_ERROR_CAPTURED)

    @property
    def error_number(self):
        return self._get("ErrorNumber", _DISPID_ERROR_NUMBER)

    @property
    def vars_list(self):
        return self._get("VarsList", _DISPID_VARS_LIST)

    @property
    def approximate_bit(self):
        return self._get("ApproximateBit", _DISPID_APPROXIMATE_BIT)

    @approximate_bit.setter
    def approximate_bit(self, value):
        self._put("ApproximateBit", _DISPID_APPROXIMATE_BIT, int(value))

    @property
    def error_show_enabled(self):
        return self._get("ErrorShowEnabled", _DISPID_ERROR_SHOW_ENABLED)

    @error_show_enabled.setter
    def error_show_enabled(self, value):
        self._put("ErrorShowEnabled", _DISPID_ERROR_SHOW_ENABLED, bool(value))

    @property
    def error_window_caption(self):
        return self._get("ErrorWindowCaption", _DISPID_ERROR_WINDOW_CAPTION)

    @error_window_caption.setter
    def error_window_caption(self, value):
        self._put("ErrorWindowCaption", _DISPID_ERROR_WINDOW_CAPTION, str(value))

"""Numbrel, the expression evaluator, from Python (standard library only, through ctypes).

    import numbrel
    e = numbrel.Engine()                  # the engine, over libnumbrel's C API
    e.eval("x=2^10 'comment")             # '1024'
    e.variables["x"]                      # 1024.0
    e.set("y", 0.5); e.eval("x*y")        # '512'
    e.define("twice", lambda v: 2 * v)    # a function of the host's own
    e.eval("1/0"), e.error_number         # ('Error', 5)

Engine evaluates as the control does: its message box (collected in messages, or handed to
on_message) shows an evaluation's first error, first_error names its code, and error_number
reports the last error, as the control's ErrorNumber does.

Control is the component itself, the control file Numbrel.ocx called by dispatch identifier
through the component runtime, for hosts that test the control as others host it.

NumbrelError is a failure of Numbrel's own: a file that cannot be loaded, a call refused.
"""

from ._common import NumbrelError
from ._control import Control
from ._engine import Engine, engine_version, message_text
from ._location import VERSION as __version__

__all__ = ["Engine", "Control", "NumbrelError", "message_text", "engine_version", "__version__"]

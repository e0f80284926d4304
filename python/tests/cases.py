"""Tables of cases that both engine classes of the module must meet alike."""

DEFAULT_CAPTION = "[云舟表达式求值控件]发现错误：("
BLANK_CAPTION = "云舟表达式求值控件发现错误：("

# setting, value, the exception; a refused value leaves the setting as it was.
SETTING_REFUSALS = [
    ("approximate_bit", 2**32 + 2, OverflowError),
    ("approximate_bit", 2**31, OverflowError),
    ("approximate_bit", -2**31 - 1, OverflowError),
    ("approximate_bit", 2**40, OverflowError),
    ("approximate_bit", 2**64 + 5, OverflowError),
    ("approximate_bit", 1e300, OverflowError),
    ("approximate_bit", 2147483647.5, OverflowError),
    ("approximate_bit", float("inf"), OverflowError),
    ("approximate_bit", float("nan"), ValueError),
    ("approximate_bit", "2", TypeError),
    ("approximate_bit", None, TypeError),
    ("approximate_bit", True, TypeError),
    ("error_show_enabled", "no", TypeError),
    ("error_show_enabled", "", TypeError),
    ("error_show_enabled", None, TypeError),
    ("error_show_enabled", 0.0, TypeError),
    ("error_window_caption", None, TypeError),
    ("error_window_caption", b"caption", TypeError),
    ("error_window_caption", 5, TypeError),
]

# setting, value, what it reads back
SETTING_VALUES = [
    ("approximate_bit", 2**31 - 1, 2**31 - 1),
    ("approximate_bit", -2**31, -2**31),
    ("approximate_bit", 2.7, 3),      # the nearest, as the component layer converts a Double
    ("approximate_bit", 2.5, 2),      # ties to even
    ("approximate_bit", 3.5, 4),
    ("approximate_bit", -0.5, 0),
    ("approximate_bit", -1, -1),
    ("error_show_enabled", False, False),
    ("error_show_enabled", 1, True),
    ("error_show_enabled", 0, False),
    ("error_show_enabled", True, True),
    ("error_window_caption", " x ", " x "),
]
# The control's setter turns a blank caption into its built-in one; the engine keeps any text.
CONTROL_SETTING_VALUES = [("error_window_caption", "   ", BLANK_CAPTION), ("error_window_caption", "", BLANK_CAPTION)]
ENGINE_SETTING_VALUES = [("error_window_caption", "   ", "   "), ("error_window_caption", "", "")]

# Lines that are not text: eval() refuses each with a TypeError.
NOT_LINES = [b"1+1", None, 42, 1.5, ["1"], bytearray(b"1")]

import math
import numbrel

e = numbrel.Engine()                      # or numbrel.Engine(language="en")
print(e.eval("x=2^10 'comment"), repr(e.expression), e.numerical_result)
e.set("rate", 0.25)                       # numbers in ...
print(e.eval("x*rate"), dict(e.variables))  # ... and out
e.define("hyp", lambda a, b: math.hypot(a, b))   # a function of the host's own
print(e.eval("hyp(3,4)+1"), e.eval("hyp(1)"), e.error_number)
print(e.eval("2ex"), e.first_error, e.error_number)  # the box shows 5, ErrorNumber says 4
print(e.messages[0][1].splitlines()[0])   # (caption, text) of the box; or e.on_message = f
e.approximate_bit = 2                     # also error_show_enabled, error_window_caption
print(e.eval("2/3"))
try:
    e.approximate_bit = 2**32
except OverflowError as refused:
    print("refused:", refused)
e.clear()

import numbrel

with numbrel.Control() as c:              # one instance of the control; or c.close()
    print(c.eval("a=5 '注释"), repr(c.expression))      # the line as the control left it
    print(c.eval("sum(1,2,3)^2"), c.numerical_result, c.get("a"))
    print(c.eval("1/0"), c.error_number, len(c.messages))  # messages: (caption, text) boxes
    c.approximate_bit = 2                 # also error_show_enabled, error_window_caption
    print(c.eval("2/3"), c.vars_list.split())
    c.on_message = lambda caption, text: print(text.splitlines()[0])  # or show them yourself
    c.eval("sqr(-1)")
    c.clear()                             # vars_list, error_captured: read only

#ifndef NUMBREL_ENGINE_H
#define NUMBREL_ENGINE_H
/* Numbrel's expression engine for C and every language that binds C (C89 and later; it links
   the library numbrel: CMake target Numbrel::numbrel, pkg-config module numbrel).

   One nb_engine evaluates lines of expression text, keeps the variables they create and reports
   errors, as the C++ class numbrel::EngineState does; a new engine has the language's 43
   functions and the settings of a newly placed control. Texts are UTF-8 and end with NUL.

   Rules every function keeps:
   - A status (int) is 0 for success and one of the nonzero NB_STATUS_ codes otherwise.
   - A text returned is owned by the engine and stays valid until the engine is changed (any
     call that takes a non-const nb_engine*), the same function is called again on it, or it is
     freed.
   - A null engine or a null text where one is needed is a failure (a nonzero status, a null
     text or the value the function names), never a crash; so is running out of memory.
   - Names of variables and functions are read as the expression language reads them: A to Z
     count as a to z ("X" is x); nothing else is changed, and spaces are not trimmed.
   - An engine is used from one thread at a time. A host function or a message handler must not
     evaluate, clear, set variables or define functions on its own engine while it is called
     back (those calls then fail with NB_STATUS_BUSY); reading is allowed.

   Errors: an evaluation may raise several errors. nb_first_error gives the first, the one the
   message box shows (and the language reference names); nb_error_number gives the last raised,
   as the control's ErrorNumber property does. "2ex" raises 5, then 4: nb_first_error is 5 and
   nb_error_number 4. */

#include <stddef.h>

#include "numbrel/version.h"

/* Marks the functions the library exports (and, in a WebAssembly module, keeps them). */
#if defined(__EMSCRIPTEN__)
#define NB_API __attribute__((used, visibility("default")))
#elif defined(__GNUC__) || defined(__clang__)
#define NB_API __attribute__((visibility("default")))
#else
#define NB_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The statuses. */
#define NB_STATUS_OK 0
/* Not a name an expression reads as one name: empty, a character other than an ASCII letter,
   digit or "_", a digit first, no letter, a digit right before an "e", a word operator among
   its letter runs. */
#define NB_STATUS_INVALID_NAME 1
/* A built-in function or alias, a constant (true, false, pi, e, inf, eps) or a word operator
   (and, or, xor, eqv, mod, div). */
#define NB_STATUS_RESERVED_NAME 2
/* The name of a host function, given as a variable's. */
#define NB_STATUS_FUNCTION_NAME 3
/* A value that is not a finite number. */
#define NB_STATUS_INVALID_VALUE 4
/* Argument counts that are not 1 <= min_args <= max_args (or max_args NB_ANY_COUNT). */
#define NB_STATUS_INVALID_COUNT 5
/* No callback. */
#define NB_STATUS_MISSING_FUNCTION 6
/* The engine holds as many host functions as it can (200). */
#define NB_STATUS_TOO_MANY_FUNCTIONS 7
/* Called back from inside the engine's own evaluation. */
#define NB_STATUS_BUSY 8
/* The table holds no variable of that name, or the index lies beyond it. */
#define NB_STATUS_NOT_FOUND 9
/* A null engine or text, a text that is not UTF-8, a language other than "zh" and "en", a
   value outside the setting's type. */
#define NB_STATUS_INVALID_ARGUMENT 10
/* Memory ran out; the engine stays usable. */
#define NB_STATUS_NO_MEMORY 11

/* The max_args of a host function that takes any number of arguments from min_args on. */
#define NB_ANY_COUNT (-1)

typedef struct nb_engine nb_engine;

/* A host function: args holds count values (one argument: the value itself; several: the items
   of the list with the 15 significant digits that the list functions read). It writes its
   result to *result and returns 0, or returns anything else when it fails for these arguments
   (the evaluation then raises error 5, as a built-in function's domain error does). */
typedef int (*nb_function)(void* user, const double* args, int count, double* result);

/* Shows the message box of an evaluation's first error: its caption and text (UTF-8). The
   evaluation waits for it to return. Inside it, nb_first_error and nb_error_detail already tell
   the error shown. */
typedef void (*nb_message_handler)(void* user, const char* caption, const char* text);

/* Returns a new engine, or null when memory runs out. */
NB_API nb_engine* nb_engine_new(void);
/* Releases engine and everything it owns; null is ignored. Called from inside the engine's own
   evaluation (a host function, the message handler), it releases the engine when that
   evaluation ends, and nb_eval then returns null. */
NB_API void nb_engine_free(nb_engine* engine);

/* Evaluates one expression line and returns its result text: a number, "0", "Inf", "-Inf",
   "Error", "Numbrel Note Line", or "" for a blank line. Malformed UTF-8 counts as U+FFFD.
   Returns null (and evaluates nothing) for a null engine or line, a call from inside the
   engine's own evaluation, or when memory runs out; null too when the engine was freed while
   it evaluated (it is gone then). */
NB_API const char* nb_eval(nb_engine* engine, const char* utf8_line);
/* The last line as the engine left it: normalized (full-width characters replaced) and, when
   an expression stands before a comment, cut before the comment's "'". "" before the first
   evaluation and for a null engine. */
NB_API const char* nb_expression(const nb_engine* engine);
/* The numeric value of the last result (0 after an error; 0 for a null engine). */
NB_API double nb_numeric_result(const nb_engine* engine);
/* The code (0 to 9) of the last error the last evaluation raised, -1 when it raised none: the
   control's ErrorNumber. -1 for a null engine. */
NB_API int nb_error_number(const nb_engine* engine);
/* The code of the first error the last evaluation raised, the one the message box shows; -1
   when it raised none or for a null engine. */
NB_API int nb_first_error(const nb_engine* engine);
/* The text at which the first error was raised where the engine knows it (an undefined name,
   an unknown character, the function whose argument failed, the constant assigned), "" when
   it does not or no error was raised. */
NB_API const char* nb_error_detail(const nb_engine* engine);

/* ApproximateBit: the decimal places every operator and function result is rounded to when it
   lies in 0 to 22 (-1, no rounding, for a new engine). Any value of a 32-bit signed integer is
   stored; others are refused with NB_STATUS_INVALID_ARGUMENT. The getter gives -1 for a null
   engine. */
NB_API int nb_set_approximate_bit(nb_engine* engine, long places);
NB_API long nb_approximate_bit(const nb_engine* engine);
/* ErrorShowEnabled: whether the first error of an evaluation is handed to the message handler
   (1 for a new engine). 0 switches it off and 1 on; any other value is refused with
   NB_STATUS_INVALID_ARGUMENT. The getter gives 1 or 0 (0 for a null engine). */
NB_API int nb_set_error_show(nb_engine* engine, int enabled);
NB_API int nb_error_show(const nb_engine* engine);
/* ErrorWindowCaption: the caption handed to the message handler, stored as given (UTF-8;
   malformed UTF-8 is refused with NB_STATUS_INVALID_ARGUMENT). A new engine has the default
   caption of its message language. */
NB_API int nb_set_error_caption(nb_engine* engine, const char* utf8_caption);
NB_API const char* nb_error_caption(const nb_engine* engine);

/* The listing of the variables: name, TAB, "=", TAB, signed value, CR LF per variable, as the
   control's VarsList gives it: rebuilt by every evaluation that reaches the evaluator and by
   nb_set_variable, while nb_clear_variables leaves the last listing until then ("" for a null
   engine). nb_variable_count and nb_variable_at read the table itself. */
NB_API const char* nb_vars_list(const nb_engine* engine);
/* Empties the variable table. */
NB_API int nb_clear_variables(nb_engine* engine);
/* Gives the variable name the finite value (creating it at the end of the table when absent). */
NB_API int nb_set_variable(nb_engine* engine, const char* name, double value);
/* Writes the value of the variable name to *out; NB_STATUS_NOT_FOUND when the table has none. */
NB_API int nb_get_variable(const nb_engine* engine, const char* name, double* out);
/* The number of variables (0 for a null engine). */
NB_API size_t nb_variable_count(const nb_engine* engine);
/* Writes the name (lower case, valid until the next call on the engine) and the value of
   variable index (0-based, in the order of creation); either pointer may be null.
   NB_STATUS_NOT_FOUND when index is not below nb_variable_count. */
NB_API int nb_variable_at(const nb_engine* engine, size_t index, const char** name, double* value);

/* Adds the host function name taking min_args to max_args arguments (NB_ANY_COUNT: no upper
   bound), or replaces the host function of that name; user is handed to fn on every call.
   Expressions call it as a built-in function: "name(1, 2)". A call with another number of
   arguments, or one that fn reports failed, raises error 5; a result is rounded to
   ApproximateBit places; an infinite result raises 6, one that is not a number 9. */
NB_API int nb_define_function(nb_engine* engine, const char* name, int min_args, int max_args,
                              nb_function fn, void* user);

/* Makes handler show the message box (null: nothing is shown, the default); user is handed to
   it on every call. */
NB_API int nb_set_message_handler(nb_engine* engine, nb_message_handler handler, void* user);
/* The language of the message box text and of the default caption, "zh" (the default) or "en".
   Setting it turns a caption that is the default of the language before into the default of the
   new one; any other caption stays. */
NB_API int nb_set_messages(nb_engine* engine, const char* language);
NB_API const char* nb_messages(const nb_engine* engine);

/* The message of error code (0 to 9) in language "zh" or "en" (null: "zh"); code -1 gives the
   default caption of the message box. Null for any other code or language. The text is static. */
NB_API const char* nb_message_text(int code, const char* language);

/* The version of the library, such as "3.05" (NUMBREL_VERSION_STRING is the headers'). */
NB_API const char* nb_version(void);

#ifdef __cplusplus
}
#endif

#endif /* NUMBREL_ENGINE_H */

/* The engine's C interface, driven from C as a host would: built once as C89 and once as C11,
   and run under the sanitizers in the sanitizer build. Each check reports the line it stands
   on; the program fails when any check does. */

#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "numbrel/engine.h"

/* Check adds to this count and main turns it into the exit status. Nothing resets it, so a failure
   in one test stays counted while the tests after it still run. */
static int failures = 0;

/* A failed check is reported and counted but does not stop the test, so the lines after it must be
   able to run whatever it found. A NULL detail is printed as an empty text, because passing NULL
   for %s is undefined. */
static void Check(int ok, const char* what, const char* detail, int line) {
  if (!ok) {
    ++failures;
    fprintf(stderr, "line %d: %s failed (%s)\n", line, what, detail != NULL ? detail : "");
  }
}

/* The detail argument is evaluated even when the condition holds, and C does not fix which of the
   two is evaluated first. A detail must therefore not change anything the condition reads. Many
   conditions hold the engine call itself, so the macro must not be compiled to nothing. */
#define CHECK(condition, detail) Check((condition) != 0, #condition, (detail), __LINE__)

/* NULL matches nothing, not even another NULL, so a missing result fails the check instead of
   crashing strcmp. Where NULL is the expected answer, the tests compare with NULL directly. */
static int SameText(const char* actual, const char* expected) {
  return actual != NULL && expected != NULL && strcmp(actual, expected) == 0;
}

/* Comparing bytes is stricter than ==, which takes 0 and -0 for equal and a NaN for different from
   itself. */
static int SameBits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

/* ---- evaluation ---- */

struct EvalCase {
  const char* line;
  const char* result;
  /* The last error the line raised, where first_error is the first; both are -1 when there was
     none. For "1/0+3=4" the division raises 5 and the "=" then 0, so first_error is 5 and this is
     0. */
  int error_number;
  int first_error;
  /* The line as the engine reports it back: the comment is cut off, full-width characters have
     become ASCII, and the space before a comment stays, as in "a=5 ". */
  const char* expression;
  /* Compared with ==, without a tolerance, and 0 for the rows that fail. It can say more than the
     text does: tan(pi/2) prints "Inf" but has a finite number here. */
  double numeric;
  const char* detail;
};

/* The rows run in order on one engine, so they also show that an evaluation starts with fresh
   error codes: "1x=9.5" expects 4 as its first error although the row before it left 5. */
static const struct EvalCase eval_cases[] = {
    {"1+1", "2", -1, -1, "1+1", 2, ""},
    {"a=5 '\xE6\xB3\xA8\xE9\x87\x8A", "5", -1, -1, "a=5 ", 5, ""},
    /* full-width "１＋２" */
    {"\xEF\xBC\x91\xEF\xBC\x8B\xEF\xBC\x92", "3", -1, -1, "1+2", 3, ""},
    {"sqrt(16)", "4", -1, -1, "sqrt(16)", 4, ""},
    {"sum(1,2,3)^2", "36", -1, -1, "sum(1,2,3)^2", 36, ""},
    {"tan(pi/2)", "Inf", -1, -1, "tan(pi/2)", 1.79769313486231E+308, ""},
    {"1e-14", "0", -1, -1, "1e-14", 0, ""},
    {"'only a comment", "Numbrel Note Line", -1, -1, "'only a comment", 0, ""},
    /* the scientific step raises 5, the item "2ex" then 4 */
    {"2ex", "Error", 4, 5, "2ex", 0, "2ex"},
    /* the division raises 5, the "=" after a number 0 */
    {"1/0+3=4", "Error", 0, 5, "1/0+3=4", 0, "/"},
    {"1x=9.5", "Error", 4, 4, "1x=9.5", 0, "1x"},
    {"pi=3", "Error", 7, 7, "pi=3", 0, "pi"},
};

static void TestEvaluation(void) {
  nb_engine* engine = nb_engine_new();
  size_t i;
  CHECK(engine != NULL, "");
  /* Some rows fail on purpose, and this keeps them from showing messages. The codes do not depend
     on it, as TestMessages checks with the same "1/0+3=4". */
  CHECK(nb_set_error_show(engine, 0) == NB_STATUS_OK, "");
  for (i = 0; i < sizeof eval_cases / sizeof eval_cases[0]; ++i) {
    const struct EvalCase* c = &eval_cases[i];
    const char* result = nb_eval(engine, c->line);
    CHECK(SameText(result, c->result), c->line);
    CHECK(nb_error_number(engine) == c->error_number, c->line);
    CHECK(nb_first_error(engine) == c->first_error, c->line);
    CHECK(SameText(nb_expression(engine), c->expression), c->line);
    CHECK(nb_numeric_result(engine) == c->numeric, c->line);
    /* Passes the detail the engine gave, not the line, so a failure shows the actual text beside
       the condition. */
    CHECK(SameText(nb_error_detail(engine), c->detail), nb_error_detail(engine));
  }
  /* The && makes sure the evaluation has run before its detail is read. The detail is "sqr"
     although the line says sqrt, so it need not be the word as typed. */
  CHECK(SameText(nb_eval(engine, "sqrt(-4)"), "Error") && SameText(nb_error_detail(engine), "sqr"), "");
  /* A blank line keeps the numeric result and reports error 2 with the empty text. */
  CHECK(SameText(nb_eval(engine, "x=7"), "7"), "");
  /* Needs the "x=7" just before: the 7 checked below is that line's result, still there after the
     blank one. */
  CHECK(SameText(nb_eval(engine, "   "), ""), "");
  CHECK(nb_error_number(engine) == 2 && nb_first_error(engine) == 2, "");
  CHECK(nb_numeric_result(engine) == 7, "");
  /* Malformed UTF-8 counts as U+FFFD, a character no name may hold. */
  CHECK(SameText(nb_eval(engine, "1+\xFF"), "Error"), "");
  CHECK(nb_error_number(engine) == 8, "");
  nb_engine_free(engine);
}

/* ---- settings ---- */

static void TestSettings(void) {
  nb_engine* engine = nb_engine_new();
  const char* caption;
  CHECK(nb_approximate_bit(engine) == -1, "a new engine does not round");
  CHECK(nb_error_show(engine) == 1, "a new engine shows errors");
  caption = nb_error_caption(engine);
  /* Code -1 stands for no error elsewhere, but as a message code it gives the default caption,
     here in Chinese because no language has been set. */
  CHECK(SameText(caption, nb_message_text(-1, "zh")), caption);

  CHECK(nb_set_approximate_bit(engine, 2) == NB_STATUS_OK, "");
  CHECK(nb_approximate_bit(engine) == 2, "");
  /* 2/3 is 0.666..., which two places turn into 0.67. */
  CHECK(SameText(nb_eval(engine, "2/3"), "0.67"), "");
  /* The smallest 32-bit integer is written as a subtraction because 2147483648 by itself does not
     fit a 32-bit long. */
  CHECK(nb_set_approximate_bit(engine, -2147483647L - 1) == NB_STATUS_OK, "");
  CHECK(nb_approximate_bit(engine) == -2147483647L - 1, "");
#if LONG_MAX > 2147483647L
  /* Beyond a 32-bit integer: refused, the setting stays. */
  CHECK(nb_set_approximate_bit(engine, 2147483648L) == NB_STATUS_INVALID_ARGUMENT, "");
  /* Cut to 32 bits, LONG_MIN would become 0, which the next check would notice. The value before
     it would become -2147483648, the setting already in place, so there only the status can tell a
     refusal from a truncation. */
  CHECK(nb_set_approximate_bit(engine, LONG_MIN) == NB_STATUS_INVALID_ARGUMENT, "");
  CHECK(nb_approximate_bit(engine) == -2147483647L - 1, "");
#endif

  CHECK(nb_set_error_show(engine, 0) == NB_STATUS_OK && nb_error_show(engine) == 0, "");
  /* The setting is 0 at this point, so if 2 or -1 were taken as "on", the check after them would
     read 1. */
  CHECK(nb_set_error_show(engine, 2) == NB_STATUS_INVALID_ARGUMENT, "only 0 and 1");
  CHECK(nb_set_error_show(engine, -1) == NB_STATUS_INVALID_ARGUMENT, "only 0 and 1");
  CHECK(nb_error_show(engine) == 0, "a refused value changes nothing");
  CHECK(nb_set_error_show(engine, 1) == NB_STATUS_OK && nb_error_show(engine) == 1, "");

  CHECK(nb_set_error_caption(engine, "  My caption \xE6\xB3\xA8") == NB_STATUS_OK, "");
  CHECK(SameText(nb_error_caption(engine), "  My caption \xE6\xB3\xA8"), "stored as given");
  /* C0 AF is a two-byte spelling of "/", which UTF-8 allows only as one byte. A decoder that
     merely put the bits together would accept it. */
  CHECK(nb_set_error_caption(engine, "bad \xC0\xAF") == NB_STATUS_INVALID_ARGUMENT, "overlong UTF-8");
  CHECK(nb_set_error_caption(engine, NULL) == NB_STATUS_INVALID_ARGUMENT, "");
  CHECK(SameText(nb_error_caption(engine), "  My caption \xE6\xB3\xA8"), "a refused caption changes nothing");
  nb_engine_free(engine);
}

/* ---- variables ---- */

struct NameCase {
  /* Used for variables and for host functions; the status is what nb_set_variable or
     nb_define_function must return for the name. */
  const char* name;
  int status;
};

/* Reserved words are refused in any mix of case, as SQRT and Or show. A name needs a letter, so
   "_" and "__1" fail while "_x" passes. An operator word is accepted between underscores (x_or_y)
   but not between digits (x1or2), and a part that reads as a number with an exponent (x2e5) is
   refused. */
static const struct NameCase variable_names[] = {
    {"x", NB_STATUS_OK},
    {"Total_2", NB_STATUS_OK},
    {"_x", NB_STATUS_OK},
    {"x_or_y", NB_STATUS_OK},
    {"sin", NB_STATUS_RESERVED_NAME},
    {"SQRT", NB_STATUS_RESERVED_NAME},
    {"pi", NB_STATUS_RESERVED_NAME},
    {"e", NB_STATUS_RESERVED_NAME},
    {"inf", NB_STATUS_RESERVED_NAME},
    {"true", NB_STATUS_RESERVED_NAME},
    {"mod", NB_STATUS_RESERVED_NAME},
    {"Or", NB_STATUS_RESERVED_NAME},
    {"", NB_STATUS_INVALID_NAME},
    {"1x", NB_STATUS_INVALID_NAME},
    {"_", NB_STATUS_INVALID_NAME},
    {"__1", NB_STATUS_INVALID_NAME},
    {"x y", NB_STATUS_INVALID_NAME},
    {" x", NB_STATUS_INVALID_NAME},
    {"x.y", NB_STATUS_INVALID_NAME},
    {"x+y", NB_STATUS_INVALID_NAME},
    {"x2e5", NB_STATUS_INVALID_NAME},
    {"x1or2", NB_STATUS_INVALID_NAME},
    {"\xE4\xB8\xAD", NB_STATUS_INVALID_NAME},
};

static void TestVariables(void) {
  nb_engine* engine = nb_engine_new();
  /* Being volatile, it is read at run time, so the compiler cannot work out the divisions by zero
     below in advance; they yield the NaN and the infinity the engine must refuse. */
  volatile double zero = 0;
  const char* name = NULL;
  double value = 0;
  size_t i;
  CHECK(nb_set_error_show(engine, 0) == NB_STATUS_OK, "");
  for (i = 0; i < sizeof variable_names / sizeof variable_names[0]; ++i) {
    const struct NameCase* c = &variable_names[i];
    CHECK(nb_set_variable(engine, c->name, 1.5) == c->status, c->name);
  }
  /* The accepted names of the table are now variables. They must go, since the counts, positions
     and listings below assume an empty engine. */
  nb_clear_variables(engine);
  CHECK(nb_variable_count(engine) == 0, "");

  /* Set, read back, use in an expression; names fold A to Z. */
  CHECK(nb_set_variable(engine, "Rate", 0.25) == NB_STATUS_OK, "");
  CHECK(nb_get_variable(engine, "rate", &value) == NB_STATUS_OK && value == 0.25, "");
  CHECK(nb_get_variable(engine, "RATE", &value) == NB_STATUS_OK && value == 0.25, "");
  /* A lookup does not judge the name: " rate" is simply not found, where nb_set_variable calls "
     x" an invalid name. */
  CHECK(nb_get_variable(engine, " rate", &value) == NB_STATUS_NOT_FOUND, "spaces are not trimmed");
  CHECK(nb_get_variable(engine, "other", &value) == NB_STATUS_NOT_FOUND, "");
  /* No line has been evaluated on this engine yet, so nb_set_variable alone brings the listing up
     to date. The listing writes .25 where nb_eval would give 0.25. */
  CHECK(SameText(nb_vars_list(engine), "rate\t=\t .25\r\n"), nb_vars_list(engine));
  /* 0.25 * 8 is 2, and the assignment creates b as the second variable, which the checks by
     position rely on. */
  CHECK(SameText(nb_eval(engine, "b=rate*8"), "2"), "");
  CHECK(nb_set_variable(engine, "rate", 1e300) == NB_STATUS_OK, "");
  CHECK(nb_set_variable(engine, "rate", zero / zero) == NB_STATUS_INVALID_VALUE, "NaN");
  CHECK(nb_set_variable(engine, "rate", 1 / zero) == NB_STATUS_INVALID_VALUE, "infinity");
  CHECK(nb_get_variable(engine, "rate", &value) == NB_STATUS_OK && value == 1e300, "a refused value changes nothing");

  CHECK(nb_variable_count(engine) == 2, "");
  /* Positions start at 0 and follow the order of creation. Setting rate again did not move it
     behind b, and its name comes back folded although it was set as "Rate". */
  CHECK(nb_variable_at(engine, 0, &name, &value) == NB_STATUS_OK, "");
  CHECK(SameText(name, "rate") && value == 1e300, name);
  CHECK(nb_variable_at(engine, 1, &name, &value) == NB_STATUS_OK, "");
  CHECK(SameText(name, "b") && value == 2, name);
  /* Both output pointers may be NULL here, whereas nb_get_variable refuses a NULL value pointer. */
  CHECK(nb_variable_at(engine, 1, NULL, NULL) == NB_STATUS_OK, "");
  CHECK(nb_variable_at(engine, 2, &name, &value) == NB_STATUS_NOT_FOUND, "");
  CHECK(nb_get_variable(engine, "b", NULL) == NB_STATUS_INVALID_ARGUMENT, "");

  /* The listing keeps the last evaluation's text across a clear, as the control's does. */
  CHECK(nb_clear_variables(engine) == NB_STATUS_OK, "");
  CHECK(nb_variable_count(engine) == 0, "");
  CHECK(nb_get_variable(engine, "b", &value) == NB_STATUS_NOT_FOUND, "");
  CHECK(SameText(nb_vars_list(engine), "rate\t=\t 1E+300\r\nb\t=\t 2\r\n"), nb_vars_list(engine));
  /* The next evaluation rebuilds the listing, and only then does the clear show in it. */
  CHECK(SameText(nb_eval(engine, "1"), "1") && SameText(nb_vars_list(engine), ""), "");
  nb_engine_free(engine);
}

/* ---- messages ---- */

struct Shown {
  /* Boxes shown since the last memset, so 1 means that a line with two errors still raised a
     single box. */
  int count;
  char caption[256];
  char text[512];
  /* what the engine tells of the error while its box is shown */
  const nb_engine* engine;
  /* Copied while the handler runs, to show that the engine already answers for the error at that
     moment and not only after nb_eval returns. */
  int first_error;
  char detail[64];
};

static void RecordMessage(void* user, const char* caption, const char* text) {
  struct Shown* shown = (struct Shown*)user;
  ++shown->count;
  /* strncpy writes no terminator when the text fills the space. The last byte is never written
     here, so the zero the tests put there with memset ends the text. */
  strncpy(shown->caption, caption, sizeof shown->caption - 1);
  strncpy(shown->text, text, sizeof shown->text - 1);
  shown->first_error = nb_first_error(shown->engine);
  strncpy(shown->detail, nb_error_detail(shown->engine), sizeof shown->detail - 1);
}

static void TestMessages(void) {
  nb_engine* engine = nb_engine_new();
  struct Shown shown;
  char expected[512];
  int code;
  memset(&shown, 0, sizeof shown);
  /* The memset clears this pointer too, so it has to be set again each time. Without it
     RecordMessage would ask a NULL engine and record -1 and an empty detail. */
  shown.engine = engine;

  /* Code -1 is the caption and 0 to 9 are the errors. The texts of the two languages must differ,
     so one language standing in for a missing entry of the other would be caught. */
  for (code = -1; code < 10; ++code) {
    const char* zh = nb_message_text(code, "zh");
    const char* en = nb_message_text(code, "en");
    CHECK(zh != NULL && en != NULL && strlen(zh) > 0 && strlen(en) > 0 && strcmp(zh, en) != 0, "");
    CHECK(SameText(nb_message_text(code, NULL), zh), "Chinese is the default");
  }
  CHECK(SameText(nb_message_text(7, "zh"),
                 "\xE4\xB8\x8D\xE5\x8F\xAF\xE5\xAF\xB9\xE7\xB3\xBB\xE7\xBB\x9F\xE5\xAE\x9A\xE4\xB9\x89\xE7\x9A\x84"
                 "\xE5\xB8\xB8\xE9\x87\x8F\xE8\xB5\x8B\xE5\x80\xBC!"),
        "the code 7 message");
  CHECK(SameText(nb_message_text(6, "en"), "Overflow! The value is out of range!"), "");
  /* The codes just outside both ends of the range have no text. */
  CHECK(nb_message_text(10, "en") == NULL && nb_message_text(-2, "zh") == NULL, "");
  /* Languages are matched exactly: "EN" is as unknown as "fr". */
  CHECK(nb_message_text(0, "fr") == NULL && nb_message_text(0, "EN") == NULL, "");

  /* The first error of an evaluation only, in the engine's language. */
  CHECK(nb_set_message_handler(engine, RecordMessage, &shown) == NB_STATUS_OK, "");
  CHECK(SameText(nb_messages(engine), "zh"), "");
  CHECK(SameText(nb_eval(engine, "1/0+3=4"), "Error"), "");
  CHECK(shown.count == 1, "one box per evaluation");
  /* The "5" is a literal of its own because a hex escape takes every hex digit that follows:
     written together, \x9A5 would be one escape and not a byte and a digit. */
  sprintf(expected, "\xE9\x94\x99\xE8\xAF\xAF\xE5\x8F\xB7\xEF\xBC\x9A" "5\r\n"
                    "\xE9\x94\x99\xE8\xAF\xAF\xE4\xBF\xA1\xE6\x81\xAF\xEF\xBC\x9A%s", nb_message_text(5, "zh"));
  CHECK(SameText(shown.text, expected), shown.text);
  CHECK(SameText(shown.caption, nb_message_text(-1, "zh")), shown.caption);
  CHECK(shown.first_error == 5 && SameText(shown.detail, "/"), "the handler reads the error it shows");

  CHECK(nb_set_messages(engine, "en") == NB_STATUS_OK && SameText(nb_messages(engine), "en"), "");
  CHECK(SameText(nb_error_caption(engine), nb_message_text(-1, "en")), "the default caption follows");
  memset(&shown, 0, sizeof shown);
  shown.engine = engine;
  CHECK(SameText(nb_eval(engine, "pi=3"), "Error"), "");
  sprintf(expected, "Error number: 7\r\nError message: %s", nb_message_text(7, "en"));
  CHECK(shown.count == 1 && SameText(shown.text, expected), shown.text);
  CHECK(SameText(shown.caption, nb_message_text(-1, "en")), shown.caption);
  /* A refused language leaves the current one in place, here "en". */
  CHECK(nb_set_messages(engine, "de") == NB_STATUS_INVALID_ARGUMENT && SameText(nb_messages(engine), "en"), "");

  /* A caption of the host's own stays when the language changes. */
  CHECK(nb_set_error_caption(engine, "Mine") == NB_STATUS_OK, "");
  CHECK(nb_set_messages(engine, "zh") == NB_STATUS_OK && SameText(nb_error_caption(engine), "Mine"), "");

  /* Switched off: nothing is shown, the codes are the same. */
  memset(&shown, 0, sizeof shown);
  shown.engine = engine;
  CHECK(nb_set_error_show(engine, 0) == NB_STATUS_OK, "");
  CHECK(SameText(nb_eval(engine, "1/0+3=4"), "Error") && nb_error_number(engine) == 0, "");
  CHECK(shown.count == 0, "");
  /* A NULL handler is accepted and is not an error, unlike the NULL function in
     nb_define_function. */
  CHECK(nb_set_message_handler(engine, NULL, NULL) == NB_STATUS_OK, "");
  nb_engine_free(engine);
}

/* ---- host functions ---- */

static int Twice(void* user, const double* args, int count, double* result) {
  (void)user;
  (void)count;
  *result = 2 * args[0];
  /* 0 tells the engine that the result counts. Any argument may be read without looking at the
     count only up to the minimum given in the definition, here one. */
  return 0;
}

/* The sum of its arguments; fails for a negative first argument. Counts its calls. */
static int CountedSum(void* user, const double* args, int count, double* result) {
  int i;
  /* Counts before it can refuse, so a call that fails is counted as well; the total in
     TestHostFunctions depends on this. */
  ++*(int*)user;
  /* Leaves the result unset. The nonzero return makes the engine report error 5, as for a wrong
     number of arguments. */
  if (args[0] < 0) return 1;
  *result = 0;
  for (i = 0; i < count; ++i) *result += args[i];
  return 0;
}

static int Invert(void* user, const double* args, int count, double* result) {
  volatile double zero = 0;
  (void)user;
  (void)count;
  *result = args[0] == 0 ? 1 / zero : (args[0] < 0 ? zero / zero : 1 / args[0]);
  /* Reports success even for infinity (argument 0) and NaN (negative argument), so it is the
     engine that must turn them into errors 6 and 9. */
  return 0;
}

/* Tries the calls a host function must not make on its own engine while it runs. */
static int Meddle(void* user, const double* args, int count, double* result) {
  nb_engine* engine = (nb_engine*)user;
  (void)count;
  *result = args[0];
  /* nb_eval has no status to return, so its refusal is NULL, while the other calls answer
     NB_STATUS_BUSY. Any call that gets through makes this function fail, and the evaluation with
     it. */
  if (nb_eval(engine, "1+1") != NULL) return 1;
  if (nb_set_variable(engine, "meddled", 1) != NB_STATUS_BUSY) return 1;
  if (nb_clear_variables(engine) != NB_STATUS_BUSY) return 1;
  if (nb_define_function(engine, "other", 1, 1, Twice, NULL) != NB_STATUS_BUSY) return 1;
  /* Reading is allowed. */
  return nb_variable_count(engine) == 1 ? 0 : 1;
}

/* The accepted rows stay defined, and the tests after this table use the "twice" it creates. */
static const struct NameCase function_names[] = {
    {"twice", NB_STATUS_OK},
    {"Half_2", NB_STATUS_OK},
    {"sin", NB_STATUS_RESERVED_NAME},
    {"tg", NB_STATUS_RESERVED_NAME},
    {"Factorial", NB_STATUS_RESERVED_NAME},
    {"pi", NB_STATUS_RESERVED_NAME},
    {"eps", NB_STATUS_RESERVED_NAME},
    {"xor", NB_STATUS_RESERVED_NAME},
    {"", NB_STATUS_INVALID_NAME},
    {"2f", NB_STATUS_INVALID_NAME},
    {"f(x)", NB_STATUS_INVALID_NAME},
    {"f g", NB_STATUS_INVALID_NAME},
    {"f1e2", NB_STATUS_INVALID_NAME},
    {"f2and", NB_STATUS_INVALID_NAME},
};

struct CountCase {
  /* All rows run on one engine, so "a=twice(2)" leaves the variable a behind. */
  const char* line;
  const char* result;
  int error_number;
};

static void TestHostFunctions(void) {
  nb_engine* engine = nb_engine_new();
  /* Handed to CountedSum through its user pointer; it must outlive the definitions that hold its
     address. */
  int calls = 0;
  size_t i;
  static const struct CountCase count_cases[] = {
      /* sum2to3 takes two or three arguments */
      {"sum2to3(1,2)", "3", -1},
      {"sum2to3(1,2,3)", "6", -1},
      {"SUM2TO3 (1, 2, 3) * 2", "12", -1},
      {"sum2to3(5)", "Error", 5},
      {"sum2to3(1,2,3,4)", "Error", 5},
      {"sum2to3(-1,2)", "Error", 5},
      /* items of a list keep 15 significant digits */
      {"sum2to3(0.1234567890123456789,0)", "0.123456789012346", -1},
      {"anysum(1)+anysum(1,2,3,4,5,6,7,8,9,10)", "56", -1},
      {"twice(twice(3))-twice(1)", "10", -1},
      {"twice(4, 5)", "Error", 5},
      {"invert(4)", "0.25", -1},
      {"invert(0)", "Error", 6},
      {"invert(-1)", "Error", 9},
      {"a=twice(2)", "4", -1},
      {"twice", "Error", 0},
      {"twice(1)(2)", "Error", 0},
  };
  CHECK(nb_set_error_show(engine, 0) == NB_STATUS_OK, "");
  for (i = 0; i < sizeof function_names / sizeof function_names[0]; ++i) {
    const struct NameCase* c = &function_names[i];
    CHECK(nb_define_function(engine, c->name, 1, 1, Twice, NULL) == c->status, c->name);
  }
  /* The refusal must leave the earlier definition alone, since the rows below still call twice. */
  CHECK(nb_define_function(engine, "twice", 1, 1, NULL, NULL) == NB_STATUS_MISSING_FUNCTION, "");
  /* A function takes at least one argument, and the maximum may not be below the minimum.
     NB_ANY_COUNT lifts the upper limit, which the anysum call with ten arguments uses. */
  CHECK(nb_define_function(engine, "f", 0, 1, Twice, NULL) == NB_STATUS_INVALID_COUNT, "");
  CHECK(nb_define_function(engine, "f", 3, 2, Twice, NULL) == NB_STATUS_INVALID_COUNT, "");
  CHECK(nb_define_function(engine, "f", 2, -2, Twice, NULL) == NB_STATUS_INVALID_COUNT, "");
  CHECK(nb_define_function(engine, "sum2to3", 2, 3, CountedSum, &calls) == NB_STATUS_OK, "");
  CHECK(nb_define_function(engine, "anysum", 1, NB_ANY_COUNT, CountedSum, &calls) == NB_STATUS_OK, "");
  CHECK(nb_define_function(engine, "invert", 1, 1, Invert, NULL) == NB_STATUS_OK, "");
  /* A host function's name is no variable's. */
  CHECK(nb_set_variable(engine, "twice", 1) == NB_STATUS_FUNCTION_NAME, "");
  for (i = 0; i < sizeof count_cases / sizeof count_cases[0]; ++i) {
    const struct CountCase* c = &count_cases[i];
    CHECK(SameText(nb_eval(engine, c->line), c->result), c->line);
    CHECK(nb_error_number(engine) == c->error_number, c->line);
  }
  CHECK(SameText(nb_eval(engine, "sum2to3(5)"), "Error") && SameText(nb_error_detail(engine), "sum2to3"), "");
  /* Of the six sum2to3 rows before the list-item one, four reach the function, counting
     sum2to3(-1,2); that row makes five and the two anysum calls seven. The calls with one and with
     four arguments add nothing. */
  CHECK(calls == 7, "a call with a count the function does not take does not reach it");
  /* Results are rounded as a built-in function's. */
  CHECK(nb_set_approximate_bit(engine, 1) == NB_STATUS_OK, "");
  /* With one place, invert(3) becomes 0.3 before the multiplication, giving 3; rounding only at
     the end would give 3.3. The line is evaluated twice, once as the detail, which does no harm
     because Invert keeps no state. */
  CHECK(SameText(nb_eval(engine, "invert(3)*10"), "3"), nb_eval(engine, "invert(3)*10"));
  CHECK(nb_set_approximate_bit(engine, -1) == NB_STATUS_OK, "");
  /* Defining again replaces the function. */
  CHECK(nb_define_function(engine, "twice", 1, 2, CountedSum, &calls) == NB_STATUS_OK, "");
  /* The same line gave error 5 while twice took one argument; now it is the sum 4 + 5. */
  CHECK(SameText(nb_eval(engine, "twice(4, 5)"), "9"), "");
  CHECK(nb_define_function(engine, "meddle", 1, 1, Meddle, engine) == NB_STATUS_OK, "");
  /* Meddle succeeds only if it counts exactly one variable. The a left by the table must go first;
     the one it then finds is v, which is entered before its right side is evaluated. */
  CHECK(nb_clear_variables(engine) == NB_STATUS_OK, "");
  CHECK(SameText(nb_eval(engine, "v=meddle(3)"), "3"), "a host function cannot change its engine while it runs");
  nb_engine_free(engine);
}

/* A host function that frees its own engine: the engine goes when the evaluation ends. */
static int FreeEngine(void* user, const double* args, int count, double* result) {
  (void)count;
  /* The release waits for the evaluation to end, which is why args can still be read after this
     call. */
  nb_engine_free((nb_engine*)user);
  *result = args[0];
  return 0;
}

static void TestFreeingInsideAnEvaluation(void) {
  /* This test has no nb_engine_free of its own: the call in FreeEngine is the one that counts, and
     a second one after nb_eval would free the engine twice. */
  nb_engine* engine = nb_engine_new();
  CHECK(nb_define_function(engine, "leave", 1, 1, FreeEngine, engine) == NB_STATUS_OK, "");
  CHECK(nb_set_variable(engine, "x", 1) == NB_STATUS_OK, "");
  /* The rest of the line still runs on the engine; then it is released (the sanitizer build
     finds a use after that, or a leak). */
  CHECK(nb_eval(engine, "leave(1) + x * 2") == NULL, "an engine freed while it evaluates gives no result");
}

/* The host twice(x) and the built-in 2*x give the same bits, rounding included. */
static void TestHostFunctionMatchesBuiltIn(void) {
  nb_engine* host = nb_engine_new();
  nb_engine* plain = nb_engine_new();
  /* A fixed start gives the same 3000 numbers in each run, so a failure can be repeated. The mask
     keeps 31 bits, which makes the sequence the same whether unsigned long has 32 or 64 bits. */
  unsigned long state = 12345;
  int i;
  CHECK(nb_define_function(host, "twice", 1, 1, Twice, NULL) == NB_STATUS_OK, "");
  for (i = 0; i < 3000; ++i) {
    char twice_line[64];
    char times_line[64];
    char result[64];
    double x;
    long places;
    state = (state * 1103515245UL + 12345UL) & 0x7FFFFFFFUL;
    x = (double)state / 2147483648.0;
    state = (state * 1103515245UL + 12345UL) & 0x7FFFFFFFUL;
    /* Dividing by 2 to the 62nd puts the bits of the second draw below those of the first, so x
       uses the whole precision of a double and not just 31 bits. ldexp then changes only its size. */
    x = ldexp(x + (double)state / 4611686018427387904.0, (int)(state % 80) - 40);
    if (state & 1) x = -x;
    places = (long)(state % 25) - 1; /* -1 (no rounding) to 23 (no rounding either) */
    nb_set_approximate_bit(host, places);
    nb_set_approximate_bit(plain, places);
    sprintf(twice_line, "twice(%.17g)", x);
    /* 17 significant digits are enough to write a double without loss, and both lines carry the
       same digits. The parentheses keep a minus sign from standing right after the "*". */
    sprintf(times_line, "2*(%.17g)", x);
    strcpy(result, nb_eval(host, twice_line));
    CHECK(SameText(result, nb_eval(plain, times_line)), twice_line);
    /* Two numbers can differ in their last bits and still print alike, so equal texts alone would
       not prove equal results. */
    CHECK(SameBits(nb_numeric_result(host), nb_numeric_result(plain)), twice_line);
    CHECK(nb_error_number(host) == nb_error_number(plain), twice_line);
  }
  nb_engine_free(host);
  nb_engine_free(plain);
}

/* ---- failures are statuses ---- */

static void TestNullEngine(void) {
  /* This value and the name below are markers: they must be unchanged at the end, which shows that
     a call without an engine writes nothing through its output pointers. */
  double value = 3;
  const char* name = "unchanged";
  CHECK(nb_eval(NULL, "1") == NULL, "");
  CHECK(SameText(nb_expression(NULL), ""), "");
  CHECK(nb_numeric_result(NULL) == 0, "");
  CHECK(nb_error_number(NULL) == -1 && nb_first_error(NULL) == -1, "");
  CHECK(SameText(nb_error_detail(NULL), ""), "");
  CHECK(nb_set_approximate_bit(NULL, 1) != 0 && nb_approximate_bit(NULL) == -1, "");
  /* The answers without an engine are not always a new engine's defaults: errors show as 0 here,
     where a new engine gives 1. */
  CHECK(nb_set_error_show(NULL, 1) != 0 && nb_error_show(NULL) == 0, "");
  CHECK(nb_set_error_caption(NULL, "x") != 0 && SameText(nb_error_caption(NULL), ""), "");
  CHECK(SameText(nb_vars_list(NULL), "") && nb_clear_variables(NULL) != 0, "");
  CHECK(nb_set_variable(NULL, "x", 1) != 0 && nb_get_variable(NULL, "x", &value) != 0 && value == 3, "");
  CHECK(nb_variable_count(NULL) == 0 && nb_variable_at(NULL, 0, &name, &value) != 0, "");
  CHECK(SameText(name, "unchanged"), "");
  CHECK(nb_define_function(NULL, "f", 1, 1, NULL, NULL) != 0, "");
  CHECK(nb_set_message_handler(NULL, NULL, NULL) != 0, "");
  CHECK(nb_set_messages(NULL, "en") != 0 && SameText(nb_messages(NULL), "zh"), "");
  nb_engine_free(NULL);
  {
    /* The other half of the contract: a real engine given NULL arguments. The setters and getters
       answer with a status, and nb_eval with NULL. */
    nb_engine* engine = nb_engine_new();
    CHECK(nb_eval(engine, NULL) == NULL, "");
    CHECK(nb_set_variable(engine, NULL, 1) == NB_STATUS_INVALID_ARGUMENT, "");
    CHECK(nb_get_variable(engine, NULL, &value) == NB_STATUS_INVALID_ARGUMENT, "");
    CHECK(nb_set_messages(engine, NULL) == NB_STATUS_INVALID_ARGUMENT, "");
    nb_engine_free(engine);
  }
}

static void TestVersion(void) {
  /* Compares the library that was linked with the headers this test was compiled against, so a mix
     of two releases fails here. */
  CHECK(SameText(nb_version(), NUMBREL_VERSION_STRING), nb_version());
  /* The header writes 305 out by hand, so raising the major or minor number alone would break 3 *
     100 + 5. */
  CHECK(NUMBREL_VERSION == NUMBREL_VERSION_MAJOR * 100 + NUMBREL_VERSION_MINOR, "");
}

/* Each test makes its own engines, so none depends on what another left behind. */
int main(void) {
  TestEvaluation();
  TestSettings();
  TestVariables();
  TestMessages();
  TestHostFunctions();
  TestHostFunctionMatchesBuiltIn();
  TestFreeingInsideAnEvaluation();
  TestNullEngine();
  TestVersion();
  /* The count is not used as the exit status itself: POSIX systems keep only its low eight bits,
     and 256 failures would look like success. */
  if (failures != 0) {
    fprintf(stderr, "%d checks failed\n", failures);
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}

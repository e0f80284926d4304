/*
 * Drives the engine through its C interface: one handle keeps the variables, the host function and
 * the error state from call to call until it is freed.
 */
#include <numbrel/engine.h>
#include <stdio.h>

/* A host function: the sum of the squares of its two arguments, refused for negative ones. */
static int squares(void* user, const double* args, int count, double* result) {
  (void)user;
  (void)count;
  if (args[0] < 0 || args[1] < 0) return 1;
  *result = args[0] * args[0] + args[1] * args[1];
  return 0;
}

int main(void) {
  nb_engine* engine = nb_engine_new();
  double total = 0;
  const char* name;
  size_t i;
  nb_set_error_show(engine, 0);
  nb_set_variable(engine, "rate", 0.25);
  /* squares reads args[0] and args[1] without looking at count, so both counts here must stay 2. */
  nb_define_function(engine, "squares", 2, 2, squares, NULL);
  /* (9 + 16) * 0.25 = 6.25, which the line also stores in total. */
  printf("%s\n", nb_eval(engine, "total = squares(3, 4) * rate"));
  nb_get_variable(engine, "total", &total);
  printf("total %g\n", total);
  printf("%s\n", nb_eval(engine, "2ex"));
  printf("first %d at %s, last %d\n", nb_first_error(engine), nb_error_detail(engine),
         nb_error_number(engine));
  printf("%s\n", nb_message_text(nb_first_error(engine), "en"));
  for (i = 0; i < nb_variable_count(engine); ++i) {
    nb_variable_at(engine, i, &name, &total);
    printf("%s = %g\n", name, total);
  }
  printf("%d\n", nb_set_variable(engine, "sin", 1) == NB_STATUS_RESERVED_NAME);
  nb_engine_free(engine);
  return 0;
}

#ifndef NUMBREL_CONTROL_TESTS_CBINDING_H
#define NUMBREL_CONTROL_TESTS_CBINDING_H
/* A host written in C: evaluating a line through the dispatch interface. */

#include <numbrel/component.h>

#ifdef __cplusplus
extern "C" {
#endif

/** Looks up GetExpressionValue by name and calls it with line (NUL-terminated) passed by
 *  reference; stores the new result text and the line as the control left it. */
NbStatus CBindingEvaluate(NbDispatch* object, const NbChar* line, NbString* result, NbString* changedLine);

#ifdef __cplusplus
}
#endif

#endif

/*
 * The Numbrel control's contract: what a host needs beyond the component layer to create the
 * Numbrel control and call it. Its programmatic identifier, the GUIDs of its type library,
 * class and interfaces, the dispatch identifiers of the fourteen members of _Numbrel, the
 * resources of the control file, its fixed extent and status flags, and the vtable of the dual
 * interface. The generic layer it builds on (statuses, texts, variants, the dispatch interface,
 * creation through the class registry) is numbrel/component.h, included here.
 *
 * The GUIDs are defined in the component runtime, libnumbrel-component (pkg-config:
 * numbrel-component), like the layer's own interface identifiers.
 *
 * The control shows the first error of an evaluation through its site's ShowMessage, once per
 * evaluation while ErrorShowEnabled is true (ErrorNumber reports the last error, which may
 * differ).
 */
#ifndef NUMBREL_NUMBREL_CONTROL_H
#define NUMBREL_NUMBREL_CONTROL_H

#include <stdint.h>

#include <numbrel/component.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------------------------
 * The Numbrel control (programmatic identifier "Numbrelkit.Numbrel", library "Numbrelkit" 1.1)
 * ------------------------------------------------------------------------------------------- */

#define NB_NUMBREL_PROG_ID "Numbrelkit.Numbrel"

NB_API extern const NbGuid NbLibIdNumbrelkit;
NB_API extern const NbGuid NbClsidNumbrel;
/** The dual interface _Numbrel. */
NB_API extern const NbGuid NbIidNumbrel;
/** The event interface __Numbrel (dispatch only, no members). */
NB_API extern const NbGuid NbIidNumbrelEvents;

#define NB_DISPID_CLEAR_VAR_LIST ((NbDispId)0x60030031)
#define NB_DISPID_GET_VARIABLE_VALUE ((NbDispId)0x60030032)
#define NB_DISPID_GET_EXPRESSION_VALUE ((NbDispId)0x60030034)
#define NB_DISPID_SHOW_ABOUT ((NbDispId)0x60030035)
#define NB_DISPID_ERROR_SHOW_ENABLED ((NbDispId)0x68030005)
#define NB_DISPID_NUMERICAL_RESULT ((NbDispId)0x68030004)
#define NB_DISPID_VARS_LIST ((NbDispId)0x68030003)
#define NB_DISPID_ERROR_CAPTURED ((NbDispId)0x68030002)
/* ErrorNumber: the code of the last error the last evaluation raised (-1 for none); the
   message box showed its first error ("2ex": the box 5, ErrorNumber 4). */
#define NB_DISPID_ERROR_NUMBER ((NbDispId)0x68030001)
#define NB_DISPID_ERROR_WINDOW_CAPTION ((NbDispId)0x68030000)
#define NB_DISPID_APPROXIMATE_BIT ((NbDispId)0x68030036)

/** Resource ids of the control file. */
#define NB_RESOURCE_ID_TOOLBOX_BITMAP ((uint16_t)30000)
#define NB_RESOURCE_ID_FACE_PICTURE ((uint16_t)30001)
#define NB_RESOURCE_ID_VERSION ((uint16_t)1)

/** The control's fixed extent: 660 by 660 twips. */
#define NB_NUMBREL_EXTENT_HIMETRIC 1164
/** The miscellaneous status flags of the class. */
#define NB_NUMBREL_MISC_STATUS 0x00020591u

typedef struct NbNumbrel NbNumbrel;
/** _Numbrel: the dispatch members, then the fourteen members in this order. */
typedef struct NbNumbrelVtbl {
  NbDispatchVtbl Dispatch;
  NbStatus (*ClearVarList)(NbNumbrel* self);
  NbStatus (*GetVariableValue)(NbNumbrel* self, NbString varName, NbString* result);
  /** *exp is the caller's text, which the call replaces by its normalized form. */
  NbStatus (*GetExpressionValue)(NbNumbrel* self, NbString* exp, NbString* result);
  NbStatus (*ShowAbout)(NbNumbrel* self);
  NbStatus (*GetErrorShowEnabled)(NbNumbrel* self, NbBool* result);
  NbStatus (*PutErrorShowEnabled)(NbNumbrel* self, NbBool newVal);
  NbStatus (*GetNumericalResult)(NbNumbrel* self, double* result);
  NbStatus (*GetVarsList)(NbNumbrel* self, NbString* result);
  NbStatus (*GetErrorCaptured)(NbNumbrel* self, NbBool* result);
  NbStatus (*GetErrorNumber)(NbNumbrel* self, int16_t* result);
  NbStatus (*GetErrorWindowCaption)(NbNumbrel* self, NbString* result);
  NbStatus (*PutErrorWindowCaption)(NbNumbrel* self, NbString newVal);
  NbStatus (*GetApproximateBit)(NbNumbrel* self, int32_t* result);
  NbStatus (*PutApproximateBit)(NbNumbrel* self, int32_t newVal);
} NbNumbrelVtbl;
struct NbNumbrel {
  const NbNumbrelVtbl* Vtbl;
};

#ifdef __cplusplus
}
#endif

#endif /* NUMBREL_NUMBREL_CONTROL_H */

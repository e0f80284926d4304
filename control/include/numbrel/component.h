/*
 * The Numbrel component layer: the binary contract between a host program and a component file
 * such as "Numbrel.ocx", whatever the component: statuses, GUIDs, texts, variants, the unknown,
 * dispatch, type information, class object and container interfaces, the entry points of a
 * component file and creation through the class registry. Plain C, so that a host in any
 * language can bind it. What is particular to the Numbrel control (its class, interfaces,
 * dispatch identifiers, resources and vtable) is in numbrel/numbrel-control.h, which includes
 * this header.
 *
 * Objects are reached through interface pointers. An interface pointer points at a structure
 * whose only field is a pointer to a constant table of function pointers (its vtable); every
 * vtable begins with the vtable of the interface it derives from, so the first three functions
 * are always QueryInterface, AddRef and Release. Every function takes the interface pointer
 * itself as its first argument. A reference obtained from a function (an out-pointer to an
 * interface) is owned by the caller, who gives it back with Release.
 *
 * The functions and identifiers declared here live in the component runtime, the shared library
 * libnumbrel-component (pkg-config: numbrel-component). Component files and hosts link the same
 * runtime, so a text or a variant made on one side may be freed on the other.
 *
 * Who frees what:
 * - Texts cross as NbString values: length-prefixed UTF-16 strings allocated with NbStringAlloc
 *   (or NbStringFromUtf8) and freed with NbStringFree, never with free(). A text passed in
 *   belongs to the caller and is only read; a text passed out is new and belongs to whoever
 *   receives it. The null NbString stands for the empty text.
 * - A by-reference text argument (NB_VT_TEXT | NB_VT_BYREF) stays the caller's: a callee that
 *   replaces it frees the old text and stores a new one, which the caller frees in turn.
 * - A variant owns its NB_VT_TEXT text: whoever holds the variant gives it back with
 *   NbVariantClear. A result variant is filled by the callee and cleared by the caller;
 *   argument variants are the caller's and the callee only reads them.
 * - An interface pointer stored through an out-parameter carries one reference, which the
 *   caller gives back with Release. An interface passed in is borrowed for the call; a callee
 *   that keeps it takes its own reference with AddRef.
 * - Out-parameters are overwritten without being read. After a failure the caller owns nothing
 *   new: interface and text out-parameters hold null, and a result variant is empty.
 * No function of the runtime lets a C++ exception out; failures are statuses.
 *
 * Component files are shared libraries that export the entry points named under "Entry points".
 */
#ifndef NUMBREL_COMPONENT_H
#define NUMBREL_COMPONENT_H

#include <stddef.h>
#include <stdint.h>

/* Marks what the runtime exports; everything else in it is hidden. */
#if defined(__GNUC__)
#define NB_API __attribute__((visibility("default")))
#else
#define NB_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------------------------
 * Status codes. Negative values are failures, 0 and 1 are successes.
 * ------------------------------------------------------------------------------------------- */

typedef int32_t NbStatus;

#define NB_SUCCEEDED(status) ((NbStatus)(status) >= 0)
#define NB_FAILED(status) ((NbStatus)(status) < 0)

/** The call did what was asked. */
#define NB_S_OK ((NbStatus)0)
/** The call succeeded with a negative answer, as DllCanUnloadNow while objects remain. */
#define NB_S_FALSE ((NbStatus)1)
/** The member exists in the contract but this object does not provide it. */
#define NB_E_NOT_IMPLEMENTED ((NbStatus)0x80004001)
/** QueryInterface: the object does not implement the requested interface. */
#define NB_E_NO_INTERFACE ((NbStatus)0x80004002)
/** A required pointer argument was null. */
#define NB_E_POINTER ((NbStatus)0x80004003)
/** An unspecified failure. */
#define NB_E_FAIL ((NbStatus)0x80004005)
/** A failure that the callee did not foresee (an internal fault caught at the entry point). */
#define NB_E_UNEXPECTED ((NbStatus)0x8000FFFF)
/** Memory ran out. The object stays usable; the call had no effect on the caller's arguments. */
#define NB_E_OUT_OF_MEMORY ((NbStatus)0x8007000E)
/** An argument is malformed, such as a count that does not match its array. */
#define NB_E_INVALID_ARG ((NbStatus)0x80070057)
/** Invoke: no member has the dispatch identifier, or the member has no form for the flags
 *  (a put on a read-only property, a property get on a method). */
#define NB_E_MEMBER_NOT_FOUND ((NbStatus)0x80020003)
/** Invoke: an argument has a type that the parameter cannot take. argError names it. */
#define NB_E_TYPE_MISMATCH ((NbStatus)0x80020005)
/** GetIDsOfNames: a name is not known. The unknown names get NB_DISPID_UNKNOWN. */
#define NB_E_UNKNOWN_NAME ((NbStatus)0x80020006)
/** Invoke: named arguments were passed to a member that takes none. */
#define NB_E_NO_NAMED_ARGS ((NbStatus)0x80020007)
/** A variant carries a type tag outside the ones this layer defines. */
#define NB_E_BAD_VAR_TYPE ((NbStatus)0x80020008)
/** A conversion's value does not fit the target type. */
#define NB_E_OVERFLOW ((NbStatus)0x8002000A)
/** An index is out of range. */
#define NB_E_BAD_INDEX ((NbStatus)0x8002000B)
/** Invoke: the number of arguments differs from the member's number of parameters. */
#define NB_E_BAD_PARAM_COUNT ((NbStatus)0x8002000E)
/** A name, GUID or entry asked for does not exist (property bags: no entry of that name). */
#define NB_E_ELEMENT_NOT_FOUND ((NbStatus)0x8002802B)
/** CreateInstance: the class cannot be aggregated. */
#define NB_E_NO_AGGREGATION ((NbStatus)0x80040110)
/** DllGetClassObject: the file does not serve the requested class. */
#define NB_E_CLASS_NOT_AVAILABLE ((NbStatus)0x80040111)
/** The class or programmatic identifier is not in the class registry. */
#define NB_E_CLASS_NOT_REGISTERED ((NbStatus)0x80040154)
/** The object was called from a thread other than the one that created it. */
#define NB_E_WRONG_THREAD ((NbStatus)0x8001010E)
/** The object was called back while it was evaluating (for instance from the message box). */
#define NB_E_BUSY ((NbStatus)0x80040201)
/** The class registry file is malformed; it was left as it was and not used. */
#define NB_E_REGISTRY_MALFORMED ((NbStatus)0x80040202)
/** The class registry file could not be read, locked or written. */
#define NB_E_REGISTRY_IO ((NbStatus)0x80040203)
/** A component file could not be loaded. */
#define NB_E_MODULE_LOAD ((NbStatus)0x80040204)
/** A component file lacks an entry point. */
#define NB_E_MODULE_ENTRY ((NbStatus)0x80040205)
/** A saved layout is malformed. */
#define NB_E_LAYOUT_MALFORMED ((NbStatus)0x80040206)
/** A text is not valid UTF-8 or UTF-16. */
#define NB_E_BAD_TEXT ((NbStatus)0x80040207)

/** Returns a short English description of status ("unknown status" for others); never null. */
NB_API const char* NbStatusText(NbStatus status);

/* ---------------------------------------------------------------------------------------------
 * GUIDs
 * ------------------------------------------------------------------------------------------- */

typedef struct NbGuid {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
} NbGuid;

/** Characters of "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" plus the terminating NUL. */
#define NB_GUID_TEXT_SIZE 39

/** Returns 1 when a and b are the same GUID, 0 otherwise. */
NB_API int NbGuidEqual(const NbGuid* a, const NbGuid* b);
/** Writes the braced, upper-case text form of guid and a NUL into text. */
NB_API void NbGuidFormat(const NbGuid* guid, char text[NB_GUID_TEXT_SIZE]);
/** Reads the braced text form (either letter case) of exactly 38 characters;
 *  NB_E_INVALID_ARG for any other text. */
NB_API NbStatus NbGuidParse(const char* text, size_t size, NbGuid* guid);

/* ---------------------------------------------------------------------------------------------
 * Texts
 * ------------------------------------------------------------------------------------------- */

#ifdef __cplusplus
typedef char16_t NbChar;
#else
typedef uint_least16_t NbChar;
#endif

/** A UTF-16 text. It points at the first code unit; the 32-bit byte length stands just before
 *  it and a NUL code unit just after the last one. Null is the empty text. */
typedef NbChar* NbString;

/** The longest text: its byte length must fit the 32-bit length prefix. */
#define NB_STRING_MAX_LENGTH 0x7FFFFFFFu

/** Returns a new text holding the length code units of units (zeros when units is null), or
 *  null when memory runs out or length exceeds NB_STRING_MAX_LENGTH. */
NB_API NbString NbStringAlloc(const NbChar* units, uint32_t length);
/** Frees text; null is allowed. */
NB_API void NbStringFree(NbString text);
/** Returns the number of code units of text (0 for null). */
NB_API uint32_t NbStringLength(NbString text);
/** Stores in *text a new text holding the UTF-8 bytes converted; NB_E_BAD_TEXT for malformed
 *  UTF-8, NB_E_OUT_OF_MEMORY when memory runs out. */
NB_API NbStatus NbStringFromUtf8(const char* bytes, size_t size, NbString* text);
/** Writes text as UTF-8 and a NUL into buffer when capacity suffices and stores in *size the
 *  number of bytes without the NUL; NB_E_BAD_INDEX when capacity is too small (*size still
 *  tells the need), NB_E_BAD_TEXT for unpaired surrogates. */
NB_API NbStatus NbStringToUtf8(NbString text, char* buffer, size_t capacity, size_t* size);

/* ---------------------------------------------------------------------------------------------
 * Variants
 * ------------------------------------------------------------------------------------------- */

typedef uint16_t NbVarType;

#define NB_VT_EMPTY ((NbVarType)0)
#define NB_VT_INT16 ((NbVarType)2)
#define NB_VT_INT32 ((NbVarType)3)
#define NB_VT_DOUBLE ((NbVarType)5)
#define NB_VT_TEXT ((NbVarType)8)
#define NB_VT_BOOL ((NbVarType)11)
/** Combined with NB_VT_TEXT: the variant holds a pointer to the caller's NbString. */
#define NB_VT_BYREF ((NbVarType)0x4000)

/** A Boolean: -1 is true, 0 is false. */
typedef int16_t NbBool;
#define NB_TRUE ((NbBool)-1)
#define NB_FALSE ((NbBool)0)

typedef struct NbVariant {
  NbVarType Type;
  uint16_t Reserved1;
  uint16_t Reserved2;
  uint16_t Reserved3;
  union {
    NbBool Bool;
    int16_t Int16;
    int32_t Int32;
    double Double;
    /** NB_VT_TEXT: owned by the variant. */
    NbString Text;
    /** NB_VT_TEXT | NB_VT_BYREF: the caller's text, which a callee may replace. */
    NbString* TextRef;
  } Value;
} NbVariant;

/** Makes variant empty without reading it. */
NB_API void NbVariantInit(NbVariant* variant);
/** Frees what variant owns and makes it empty; NB_E_BAD_VAR_TYPE (variant untouched) for an
 *  unknown type tag. */
NB_API NbStatus NbVariantClear(NbVariant* variant);
/** Clears target and makes it a copy of source (texts copied, a by-reference text shares the
 *  pointer). */
NB_API NbStatus NbVariantCopy(NbVariant* target, const NbVariant* source);
/**
 * Clears target and stores in it source converted to type (a by-reference source is read
 * through). Conversions:
 * - to NB_VT_BOOL from Booleans and numbers (non-zero is true) and from the texts "true" and
 *   "false" in any letter case or number texts;
 * - to NB_VT_INT16 and NB_VT_INT32 from Booleans (-1 and 0), integers, doubles (nearest,
 *   ties to even) and number texts; NB_E_OVERFLOW beyond the target's range;
 * - to NB_VT_DOUBLE from Booleans, integers and number texts;
 * - to NB_VT_TEXT from texts only.
 * Number texts: optional spaces, an optional sign, digits with at most one "." and at least one
 * digit, an optional exponent ("E" or "e", optional sign, digits), optional spaces.
 * NB_E_TYPE_MISMATCH for every other pairing, NB_E_BAD_VAR_TYPE for unknown tags,
 * NB_E_INVALID_ARG for a null by-reference pointer. target may be source.
 */
NB_API NbStatus NbVariantChangeType(NbVariant* target, const NbVariant* source, NbVarType type);

/* ---------------------------------------------------------------------------------------------
 * The unknown interface: identity and reference counting
 * ------------------------------------------------------------------------------------------- */

typedef struct NbUnknown NbUnknown;
typedef struct NbUnknownVtbl {
  /** Stores in *object a new reference to the interface iid of the same object, or null and
   *  NB_E_NO_INTERFACE. */
  NbStatus (*QueryInterface)(NbUnknown* self, const NbGuid* iid, void** object);
  /** Adds a reference; the count returned is for diagnostics only. */
  uint32_t (*AddRef)(NbUnknown* self);
  /** Gives a reference back; the object ends with its last reference. */
  uint32_t (*Release)(NbUnknown* self);
} NbUnknownVtbl;
struct NbUnknown {
  const NbUnknownVtbl* Vtbl;
};

/* ---------------------------------------------------------------------------------------------
 * Type information
 * ------------------------------------------------------------------------------------------- */

typedef int32_t NbDispId;
/** GetIDsOfNames' answer for an unknown name. */
#define NB_DISPID_UNKNOWN ((NbDispId)-1)
/** The named argument that carries the value of a property put. */
#define NB_DISPID_PROPERTY_PUT ((NbDispId)-3)

/** Invoke flags, also the kinds of members in type information. */
#define NB_DISPATCH_METHOD ((uint16_t)0x1)
#define NB_DISPATCH_PROPERTY_GET ((uint16_t)0x2)
#define NB_DISPATCH_PROPERTY_PUT ((uint16_t)0x4)
#define NB_DISPATCH_PROPERTY_PUT_REF ((uint16_t)0x8)

#define NB_TYPE_KIND_DISPATCH ((uint16_t)4)
#define NB_TYPE_KIND_CLASS ((uint16_t)5)

#define NB_TYPE_FLAG_CAN_CREATE ((uint16_t)0x0002)
#define NB_TYPE_FLAG_HIDDEN ((uint16_t)0x0010)
#define NB_TYPE_FLAG_CONTROL ((uint16_t)0x0020)
#define NB_TYPE_FLAG_DUAL ((uint16_t)0x0040)
#define NB_TYPE_FLAG_NON_EXTENSIBLE ((uint16_t)0x0080)
#define NB_TYPE_FLAG_AUTOMATION ((uint16_t)0x0100)
#define NB_TYPE_FLAG_DISPATCHABLE ((uint16_t)0x1000)

#define NB_IMPL_FLAG_DEFAULT ((uint16_t)0x1)
#define NB_IMPL_FLAG_SOURCE ((uint16_t)0x2)

#define NB_PARAM_FLAG_IN ((uint16_t)0x1)
#define NB_PARAM_FLAG_OUT ((uint16_t)0x2)

#define NB_LIB_FLAG_CONTROL ((uint16_t)0x2)

/* The texts in the descriptions below are NUL-terminated and stay valid while the component
 * file that described them stays loaded (a host that holds a reference keeps it loaded). */

typedef struct NbTypeAttr {
  NbGuid Guid;
  const NbChar* Name;
  uint32_t Locale;
  uint16_t Kind;
  uint16_t Flags;
  uint16_t MemberCount;
  /** Classes: the number of interfaces they implement. */
  uint16_t ImplementedCount;
} NbTypeAttr;

typedef struct NbParamDesc {
  const NbChar* Name;
  NbVarType Type;
  uint16_t Flags;
} NbParamDesc;

typedef struct NbMemberDesc {
  const NbChar* Name;
  NbDispId DispId;
  /** NB_DISPATCH_METHOD, NB_DISPATCH_PROPERTY_GET or NB_DISPATCH_PROPERTY_PUT. */
  uint16_t Kind;
  /** Position of the member's function in a dual interface's vtable, counted from 0. */
  uint16_t VtableIndex;
  /** The type of the result (NB_VT_EMPTY when there is none): the value Invoke delivers, and in
   *  the vtable form the value stored through the last, pointer parameter. */
  NbVarType ResultType;
  uint16_t ParamCount;
  const NbParamDesc* Params;
} NbMemberDesc;

typedef struct NbLibAttr {
  NbGuid Guid;
  const NbChar* Name;
  const NbChar* HelpString;
  uint32_t Locale;
  uint16_t MajorVersion;
  uint16_t MinorVersion;
  uint16_t Flags;
} NbLibAttr;

typedef struct NbTypeLib NbTypeLib;

typedef struct NbTypeInfo NbTypeInfo;
typedef struct NbTypeInfoVtbl {
  NbUnknownVtbl Unknown;
  NbStatus (*GetTypeAttr)(NbTypeInfo* self, NbTypeAttr* attr);
  /** Describes member index (0 to MemberCount - 1); NB_E_BAD_INDEX beyond. */
  NbStatus (*GetMember)(NbTypeInfo* self, uint32_t index, NbMemberDesc* member);
  /** Classes: the interface index that the class implements and its NB_IMPL_FLAG_ flags. */
  NbStatus (*GetImplementedType)(NbTypeInfo* self, uint32_t index, uint16_t* flags,
                                 NbTypeInfo** type);
  /** As NbDispatch's GetIDsOfNames, without a locale. */
  NbStatus (*GetIDsOfNames)(NbTypeInfo* self, const NbChar* const* names, uint32_t count,
                            NbDispId* ids);
  NbStatus (*GetContainingTypeLib)(NbTypeInfo* self, NbTypeLib** lib, uint32_t* index);
} NbTypeInfoVtbl;
struct NbTypeInfo {
  const NbTypeInfoVtbl* Vtbl;
};

typedef struct NbTypeLibVtbl {
  NbUnknownVtbl Unknown;
  NbStatus (*GetLibAttr)(NbTypeLib* self, NbLibAttr* attr);
  NbStatus (*GetTypeInfoCount)(NbTypeLib* self, uint32_t* count);
  NbStatus (*GetTypeInfo)(NbTypeLib* self, uint32_t index, NbTypeInfo** type);
  /** NB_E_ELEMENT_NOT_FOUND when no type has guid. */
  NbStatus (*GetTypeInfoOfGuid)(NbTypeLib* self, const NbGuid* guid, NbTypeInfo** type);
} NbTypeLibVtbl;
struct NbTypeLib {
  const NbTypeLibVtbl* Vtbl;
};

/* ---------------------------------------------------------------------------------------------
 * The dispatch interface: late-bound calls by dispatch identifier
 * ------------------------------------------------------------------------------------------- */

typedef struct NbDispParams {
  /** The arguments in reverse order: Args[0] is the last argument. */
  NbVariant* Args;
  /** Identifiers of the named arguments, which are the first NamedArgCount of Args. */
  NbDispId* NamedArgIds;
  uint32_t ArgCount;
  uint32_t NamedArgCount;
} NbDispParams;

typedef struct NbDispatch NbDispatch;
typedef struct NbDispatchVtbl {
  NbUnknownVtbl Unknown;
  /** Stores 1 when type information is available, 0 otherwise. */
  NbStatus (*GetTypeInfoCount)(NbDispatch* self, uint32_t* count);
  /** Stores the type information of the interface (index 0). */
  NbStatus (*GetTypeInfo)(NbDispatch* self, uint32_t index, uint32_t locale, NbTypeInfo** type);
  /** Maps names[0], a member name, and names[1..count-1], names of its parameters, to
   *  identifiers, without regard to ASCII letter case. */
  NbStatus (*GetIDsOfNames)(NbDispatch* self, const NbChar* const* names, uint32_t count,
                            uint32_t locale, NbDispId* ids);
  /**
   * Calls member with the flags' form (NB_DISPATCH_METHOD, NB_DISPATCH_PROPERTY_GET, both, or
   * NB_DISPATCH_PROPERTY_PUT with the value as the single argument, optionally named
   * NB_DISPID_PROPERTY_PUT). params may be null for no arguments. result, when not null, must
   * be empty or uninitialized; it receives the result and is overwritten without being read.
   * On NB_E_TYPE_MISMATCH, NB_E_OVERFLOW and NB_E_BAD_VAR_TYPE, *argError (when not null)
   * receives the index in params->Args of the argument at fault.
   */
  NbStatus (*Invoke)(NbDispatch* self, NbDispId member, uint32_t locale, uint16_t flags,
                     NbDispParams* params, NbVariant* result, uint32_t* argError);
} NbDispatchVtbl;
struct NbDispatch {
  const NbDispatchVtbl* Vtbl;
};

/* ---------------------------------------------------------------------------------------------
 * Class objects
 * ------------------------------------------------------------------------------------------- */

typedef struct NbClassFactory NbClassFactory;
typedef struct NbClassFactoryVtbl {
  NbUnknownVtbl Unknown;
  /** Creates an object of the class and stores its interface iid; outer must be null. */
  NbStatus (*CreateInstance)(NbClassFactory* self, NbUnknown* outer, const NbGuid* iid,
                             void** object);
  /** A non-zero lock keeps the component file loaded, zero gives such a lock back. */
  NbStatus (*LockServer)(NbClassFactory* self, int32_t lock);
} NbClassFactoryVtbl;
struct NbClassFactory {
  const NbClassFactoryVtbl* Vtbl;
};

/* ---------------------------------------------------------------------------------------------
 * Container services
 * ------------------------------------------------------------------------------------------- */

/** An extent in HIMETRIC units (hundredths of a millimetre). */
typedef struct NbSize {
  int32_t Width;
  int32_t Height;
} NbSize;

/** What the container offers the control it holds. */
typedef struct NbSite NbSite;
typedef struct NbSiteVtbl {
  NbUnknownVtbl Unknown;
  /** The property member, named name, has changed (a container in design mode marks its saved
   *  layout as changed). */
  NbStatus (*OnPropertyChanged)(NbSite* self, NbDispId member, const NbChar* name);
  /** Shows a modal message with caption and text, an information icon and one OK button,
   *  and returns when it is closed. */
  NbStatus (*ShowMessage)(NbSite* self, NbString caption, NbString text);
  /** The control sets its extent; the container keeps it. */
  NbStatus (*SetExtent)(NbSite* self, const NbSize* extent);
  NbStatus (*GetExtent)(NbSite* self, NbSize* extent);
} NbSiteVtbl;
struct NbSite {
  const NbSiteVtbl* Vtbl;
};

/** Named values that a control saves itself into. */
typedef struct NbPropertyBag NbPropertyBag;
typedef struct NbPropertyBagVtbl {
  NbUnknownVtbl Unknown;
  /** Stores in *value (overwritten without being read) a copy of the entry named name, matched
   *  without regard to ASCII letter case; NB_E_ELEMENT_NOT_FOUND when there is none. */
  NbStatus (*Read)(NbPropertyBag* self, const NbChar* name, NbVariant* value);
  /** Stores a copy of value under name, replacing an entry of that name. */
  NbStatus (*Write)(NbPropertyBag* self, const NbChar* name, const NbVariant* value);
} NbPropertyBagVtbl;
struct NbPropertyBag {
  const NbPropertyBagVtbl* Vtbl;
};

/** What a control offers the container that holds it. */
typedef struct NbControl NbControl;
typedef struct NbControlVtbl {
  NbUnknownVtbl Unknown;
  /** Gives the control its site (a reference is kept) or takes it away (null). */
  NbStatus (*SetSite)(NbControl* self, NbSite* site);
  /** Stores a new reference to the site, or null. */
  NbStatus (*GetSite)(NbControl* self, NbSite** site);
  /** A newly placed instance without saved state: applies the defaults. */
  NbStatus (*InitNew)(NbControl* self);
  /** A saved instance: reads its settings from bag. */
  NbStatus (*Load)(NbControl* self, NbPropertyBag* bag);
  /** Writes the extent and the settings into bag. */
  NbStatus (*Save)(NbControl* self, NbPropertyBag* bag);
  /** The container resizes the control; the control decides its extent and tells the site. */
  NbStatus (*SetExtent)(NbControl* self, const NbSize* extent);
  NbStatus (*GetExtent)(NbControl* self, NbSize* extent);
  /** Stores the miscellaneous status flags of the class. */
  NbStatus (*GetMiscStatus)(NbControl* self, uint32_t* flags);
} NbControlVtbl;
struct NbControl {
  const NbControlVtbl* Vtbl;
};

/* ---------------------------------------------------------------------------------------------
 * Interface identifiers of the layer
 * ------------------------------------------------------------------------------------------- */

NB_API extern const NbGuid NbIidUnknown;
NB_API extern const NbGuid NbIidDispatch;
NB_API extern const NbGuid NbIidClassFactory;
NB_API extern const NbGuid NbIidTypeInfo;
NB_API extern const NbGuid NbIidTypeLib;
NB_API extern const NbGuid NbIidSite;
NB_API extern const NbGuid NbIidPropertyBag;
NB_API extern const NbGuid NbIidControl;

/* ---------------------------------------------------------------------------------------------
 * Entry points of a component file (look them up by these names)
 * ------------------------------------------------------------------------------------------- */

/** Enters the file's classes, programmatic identifiers and type library into the class
 *  registry. */
typedef NbStatus (*NbRegisterServerFn)(void);
#define NB_ENTRY_REGISTER_SERVER "DllRegisterServer"
/** Removes what registration entered. */
typedef NbStatus (*NbUnregisterServerFn)(void);
#define NB_ENTRY_UNREGISTER_SERVER "DllUnregisterServer"
/** Stores the class object of clsid as interface iid (NbIidClassFactory). */
typedef NbStatus (*NbGetClassObjectFn)(const NbGuid* clsid, const NbGuid* iid, void** object);
#define NB_ENTRY_GET_CLASS_OBJECT "DllGetClassObject"
/** NB_S_OK when no object and no lock of the file remains, NB_S_FALSE otherwise. */
typedef NbStatus (*NbCanUnloadNowFn)(void);
#define NB_ENTRY_CAN_UNLOAD_NOW "DllCanUnloadNow"
/** Stores the file's type library. */
typedef NbStatus (*NbGetTypeLibFn)(NbTypeLib** lib);
#define NB_ENTRY_GET_TYPE_LIB "DllGetTypeLib"
/** Stores the bytes of resource id of kind type (valid while the file stays loaded);
 *  NB_E_ELEMENT_NOT_FOUND when there is none. */
typedef NbStatus (*NbFindResourceFn)(uint16_t type, uint16_t id, const void** data,
                                     size_t* size);
#define NB_ENTRY_FIND_RESOURCE "DllFindResource"

/** A bitmap: the bytes of a complete BMP file. */
#define NB_RESOURCE_BITMAP ((uint16_t)2)
/** The version record: UTF-8 lines "Key=Value" ending in LF. */
#define NB_RESOURCE_VERSION ((uint16_t)16)

/* ---------------------------------------------------------------------------------------------
 * Creating objects through the class registry
 *
 * The class registry is the file $NUMBREL_REGISTRY, else $XDG_CONFIG_HOME/numbrel/registry,
 * else ~/.config/numbrel/registry. It is read afresh on every call; numbrel-regsvr fills it.
 * ------------------------------------------------------------------------------------------- */

/** Stores in *clsid the class of the programmatic identifier progId (NUL-terminated UTF-8,
 *  letter case ignored). NB_E_CLASS_NOT_REGISTERED when the registry lacks it,
 *  NB_E_REGISTRY_MALFORMED or NB_E_REGISTRY_IO when the registry cannot be used, NB_E_POINTER
 *  for a null argument. *clsid is left as it was on failure. */
NB_API NbStatus NbClsidFromProgId(const char* progId, NbGuid* clsid);

/** Creates an object of class clsid and stores in *object its interface iid, one reference
 *  that the caller gives back with Release. Loads the component file that the registry names
 *  for the class (it stays loaded until the process ends) and asks its class factory.
 *  Failures store null in *object: NB_E_CLASS_NOT_REGISTERED, the registry's statuses,
 *  NB_E_MODULE_LOAD when the file cannot be loaded, NB_E_MODULE_ENTRY when it lacks
 *  DllGetClassObject, or what the file's class object answered (NB_E_NO_INTERFACE, ...). */
NB_API NbStatus NbCreateInstance(const NbGuid* clsid, const NbGuid* iid, void** object);

#ifdef __cplusplus
}
#endif

#endif /* NUMBREL_COMPONENT_H */

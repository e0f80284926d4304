#pragma once
// The host side of the Numbrel component layer: everything a program needs to place the
// Numbrel control and call it late-bound. Link numbrel::component_host and nothing else of
// Numbrel (never the engine, never the control file): the control is found through the class
// registry and loaded at run time.
//
// The control file registers itself:  numbrel-regsvr [/s] path/to/Numbrel.ocx
// The registry file is $NUMBREL_REGISTRY, else $XDG_CONFIG_HOME/numbrel/registry, else
// ~/.config/numbrel/registry.
//
// Typical use, loading the control Numbrel1 from a saved layout:
//
//   #include "control/host/Host.h"
//   using namespace numbrel::host;
//
//   LayoutRead layout = ReadLayoutFile("form1.layout");           // or ParseLayout(text)
//   if (!layout.Result) report(layout.Result.Message);
//   const LayoutObject* saved = layout.Value.Find(u"Numbrel1");
//
//   HostedControl numbrel1;                                       // one per placed control
//   numbrel1.GetSite().SetMessageHandler(
//       [](std::u16string_view caption, std::u16string_view text) {
//         /* show a modal box: caption, text, information icon, OK */ });
//   Outcome created = numbrel1.CreateFromLayout(*saved);          // UserControl_ReadProperties
//   // or: numbrel1.Create(); numbrel1.InitNew();                 // a newly placed control
//
//   numbrel1.Call(NB_DISPID_CLEAR_VAR_LIST);
//   Text line(u"a=5 '注释");
//   Variant result;
//   numbrel1.Call(NB_DISPID_GET_EXPRESSION_VALUE, {Variant::TextRef(line)}, &result);
//   // result.AsText() == u"5"; line.View() == u"a=5 " (passed by reference)
//   Variant list;
//   numbrel1.Get(NB_DISPID_VARS_LIST, list);                      // list.AsText()
//   numbrel1.Call(NB_DISPID_GET_VARIABLE_VALUE, {Variant::FromText(u"a")}, &result);
//   numbrel1.Call(NB_DISPID_SHOW_ABOUT);
//
// The message handler runs inside GetExpressionValue, on the caller's thread, for the first
// error of an evaluation while ErrorShowEnabled is true; the evaluation waits for it. Calls
// into the control from inside the handler are refused with NB_E_BUSY.
//
// Every call returns an Outcome: Ok() or a Status with a Message. The control refuses calls
// from threads other than the one that created it (NB_E_WRONG_THREAD).

#include <numbrel/numbrel-control.h>

#include "control/host/HostedControl.h"
#include "control/host/Interfaces.h"
#include "control/host/Layout.h"
#include "control/host/ObjectFactory.h"
#include "control/host/Outcome.h"
#include "control/host/PropertyBag.h"
#include "control/host/Site.h"
#include "control/host/Text.h"
#include "control/host/TypeDescription.h"
#include "control/host/Variant.h"

// A stand-in for the map control, built as a component library of its own
// for the tests of the control wrapper and the map view. It registers under
// the control's class identifier, declares the members the program calls
// with their argument types, and records every call as one line of text:
//   "<dispid> <M|G|P> <arg> <arg> ..."
// with each argument as its type and value: "L:5", "S:3", "D:1.5", "B:1",
// "T:text", "&L" (a long the callee may write; "&L0" when null), "&B",
// "&T", "[4]" (a buffer of four longs), "&V" (a list). A call made off the
// GUI thread is prefixed with "!". Creating the window records
// "W <left>,<top>,<right>,<bottom>".
//
// Results: a long method gives 1000 + dispid, a BOOL one TRUE, a string one
// "r<dispid>" (a string method's answer can be replaced, kAnswerSymbol);
// an output long at argument i gets 100 + i, an output BOOL
// TRUE (an output long's value can be replaced, kLongOutputSymbol), an
// output string "out<i>", a rectangle 1, 2, 3, 4, a list gains
// {i, 7, 9}. Properties keep what was put (Scale starts at 10000.0).
//
// The test reaches the library through two exported functions, found with
// dlsym on the already loaded library.
#pragma once

#include <string>
#include <vector>

#include "platform/component/variant.h"

namespace pntest::fake_vistrel {

// std::vector<std::string>* of the recorded lines.
inline constexpr char kCallsSymbol[] = "FakeVistrelCalls";
using CallsFunction = std::vector<std::string>* (*)();
// Fires event id with the given arguments on the last created control;
// returns the firing's status (0 fired), -1 when no control exists.
inline constexpr char kFireSymbol[] = "FakeVistrelFire";
using FireFunction = long (*)(int id, std::vector<plat::component::Value>* args);

// Sets property id (1 Longitude, 2 Latitude, 3 Scale, ...) of the last
// created control; -1 when none exists.
inline constexpr char kSetPropertySymbol[] = "FakeVistrelSetProperty";
using SetPropertyFunction = long (*)(int id, plat::component::Value* value);

// Replaces the answer of string method id from now on (answers outlive the
// control; an empty text is an answer too).
inline constexpr char kAnswerSymbol[] = "FakeVistrelSetStringAnswer";
using AnswerFunction = void (*)(int id, const char* text);

// Replaces what method id writes to its output long at argument arg from now
// on (in place of 100 + arg), so a test can have the control answer, e.g., a
// junction with no crossing. Id 0 forgets every replaced output.
inline constexpr char kLongOutputSymbol[] = "FakeVistrelSetLongOutput";
using LongOutputFunction = void (*)(int id, int arg, long value);

}  // namespace pntest::fake_vistrel

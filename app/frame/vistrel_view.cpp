// CVistrel: view, drawing, hit-test, icon and rubber-band members.
#include "app/frame/vistrel.h"
#include "app/frame/vistrel_args.h"

using plat::component::Value;
using vistrel_args::BoolOut;
using vistrel_args::Str;
using L = CVistrel::L;

// The number picks the control's call and the braces hold its arguments by position, so both have
// to match the control's own declaration. The Value factory fixes the type as well: coordinates
// travel as longs, scale and angle as doubles. The control's result is returned unchanged.
L CVistrel::UpdateMap(L lLongitude, L lLatitude, double dScale, double dAngle) {
  return CallLong(8, {Value::Long(lLongitude), Value::Long(lLatitude), Value::Double(dScale), Value::Double(dAngle)});
}

// Takes two coordinate pairs and no scale or angle. All four are longs, so a swapped pair still
// compiles.
L CVistrel::UpdateMap2(L x1, L y1, L x2, L y2) {
  return CallLong(15, {Value::Long(x1), Value::Long(y1), Value::Long(x2), Value::Long(y2)});
}

// The level goes as a 16-bit value and is no scale denominator: a scale such as 20,000,000 would
// not fit, since the type ends at 32,767.
L CVistrel::UpdateMap3(L lLongitude, L lLatitude, std::int16_t shLevel, double dAngle) {
  return CallLong(69, {Value::Long(lLongitude), Value::Long(lLatitude), Value::Short(shLevel), Value::Double(dAngle)});
}

// The device context handle is passed as a 32-bit long ahead of the view, and the rectangle
// follows the angle in the order left, top, right, bottom.
L CVistrel::DrawMapToDC(L hDC, L lLongitude, L lLatitude, double dScale, double dAngle, L lLeft, L lTop, L lRight,
                        L lBottom) {
  return CallLong(12, {Value::Long(hDC), Value::Long(lLongitude), Value::Long(lLatitude), Value::Double(dScale),
                       Value::Double(dAngle), Value::Long(lLeft), Value::Long(lTop), Value::Long(lRight),
                       Value::Long(lBottom)});
}

// Two device contexts lead the list, drawing before printer, so every later argument sits one
// place further on than in DrawMapToDC. lButton fills the place after lRight, and the multiplier
// goes last as a double.
L CVistrel::DrawMapToDC2(L hDrawDC, L hPrinterDC, L lLongitude, L lLatitude, double dScale, double dAngle, L lLeft,
                         L lTop, L lRight, L lButton, double dPrintMul) {
  return CallLong(35, {Value::Long(hDrawDC), Value::Long(hPrinterDC), Value::Long(lLongitude), Value::Long(lLatitude),
                       Value::Double(dScale), Value::Double(dAngle), Value::Long(lLeft), Value::Long(lTop),
                       Value::Long(lRight), Value::Long(lButton), Value::Double(dPrintMul)});
}

// The first nine arguments are those of DrawMapToDC in the same order; lDistance is appended under
// a different call number, so the two are not interchangeable.
L CVistrel::DrawMapToDC3(L hDC, L lLongitude, L lLatitude, double dScale, double dAngle, L lLeft, L lTop, L lRight,
                         L lBottom, L lDistance) {
  return CallLong(90, {Value::Long(hDC), Value::Long(lLongitude), Value::Long(lLatitude), Value::Double(dScale),
                       Value::Double(dAngle), Value::Long(lLeft), Value::Long(lTop), Value::Long(lRight),
                       Value::Long(lBottom), Value::Long(lDistance)});
}

// The window position goes in by value and the coordinates come back through the two pointers,
// while the return value is the control's own result. CalcLonlatToWindow is the opposite
// direction.
L CVistrel::CalcWindowToLonlat(L lWinX, L lWinY, L* plLongitude, L* plLatitude) {
  return CallLong(21, {Value::Long(lWinX), Value::Long(lWinY), Value::Ref(plLongitude), Value::Ref(plLatitude)});
}

L CVistrel::CalcLonlatToWindow(L lLongitude, L lLatitude, L* plWinX, L* plWinY) {
  return CallLong(29, {Value::Long(lLongitude), Value::Long(lLatitude), Value::Ref(plWinX), Value::Ref(plWinY)});
}

L CVistrel::SetPrintMode(L lPrintMode) {
  // The mode is kept before the control is called and whatever the call returns, so printMode_
  // holds the mode last asked for, not one the control has confirmed. The atomic store lets
  // another thread read it without a lock.
  printMode_.store(lPrintMode);
  return CallLong(30, {Value::Long(lPrintMode)});
}

void CVistrel::SetPreviewMul(double dPreviewMul) { CallVoid(42, {Value::Double(dPreviewMul)}); }

// All eight values are longs, so the compiler cannot notice two in the wrong order: size, offset,
// HorzSize and VertSize, then LogPixels, with the horizontal value first in each pair.
L CVistrel::SetPaperInfo(L lPhysicalWidth, L lPhysicalHeight, L lPhysicalOffsetX, L lPhysicalOffsetY, L lHorzSize,
                         L lVertSize, L lLogPixelsX, L lLogPixelsY) {
  return CallLong(71, {Value::Long(lPhysicalWidth), Value::Long(lPhysicalHeight), Value::Long(lPhysicalOffsetX),
                       Value::Long(lPhysicalOffsetY), Value::Long(lHorzSize), Value::Long(lVertSize),
                       Value::Long(lLogPixelsX), Value::Long(lLogPixelsY)});
}

L CVistrel::GetMapType(double dDenomi) { return CallLong(36, {Value::Double(dDenomi)}); }

L CVistrel::SetCursorMode(L lCursorMode) { return CallLong(40, {Value::Long(lCursorMode)}); }

void CVistrel::SetScrollMode(L lMode) { CallVoid(94, {Value::Long(lMode)}); }

L CVistrel::SetTempIcon(std::int16_t shType, L lLongitude, L lLatitude) {
  return CallLong(34, {Value::Short(shType), Value::Long(lLongitude), Value::Long(lLatitude)});
}

// Differs from SetTempIcon by the file name at the end, which Str turns into a Value because the
// argument list holds nothing else.
L CVistrel::SetTempIcon2(std::int16_t shType, L lLongitude, L lLatitude, std::string_view pszIconFileName) {
  return CallLong(70, {Value::Short(shType), Value::Long(lLongitude), Value::Long(lLatitude), Str(pszIconFileName)});
}

L CVistrel::SetTempIcon3(std::int16_t shType, L lLongitude, L lLatitude, std::int16_t shAddonInfo) {
  return CallLong(88, {Value::Short(shType), Value::Long(lLongitude), Value::Long(lLatitude), Value::Short(shAddonInfo)});
}

// The answer is text, so the call goes through CallString and has no separate result code.
std::string CVistrel::GetIconString(L lLongitude, L lLatitude) {
  return CallString(37, {Value::Long(lLongitude), Value::Long(lLatitude)});
}

// Only the handle's number is passed on; the memory behind it is neither read, copied nor freed
// here.
L CVistrel::SetIconInfo(L lMemHandle) { return CallLong(38, {Value::Long(lMemHandle)}); }

L CVistrel::SetPointList(L lMemHandle) { return CallLong(86, {Value::Long(lMemHandle)}); }

// Takes a position and returns a long, so it does not mirror SetPointList, which takes a memory
// handle.
L CVistrel::GetPointList(L lLongitude, L lLatitude) {
  return CallLong(87, {Value::Long(lLongitude), Value::Long(lLatitude)});
}

L CVistrel::SearchFigureID2(L lLongitude, L lLatitude, L* plFigureID, L* plMarkID, L* pbMemo, L* plFigLongitude,
                            L* plFigLatitude) {
  // The flag goes through BoolOut, unlike the plain longs beside it, which use Ref. It has to be a
  // named local: it then lives until the control has answered and the result has been formed.
  BoolOut memo(pbMemo);
  return CallLong(39, {Value::Long(lLongitude), Value::Long(lLatitude), Value::Ref(plFigureID), Value::Ref(plMarkID),
                       memo.Arg(), Value::Ref(plFigLongitude), Value::Ref(plFigLatitude)});
}

// The text is the return value and the two flags come back through the pointers. Each flag needs a
// BoolOut of its own, alive for the whole call.
std::string CVistrel::SearchFigureID3(L lLongitude, L lLatitude, L* pbEditable, L* pbIconExist) {
  BoolOut editable(pbEditable);
  BoolOut iconExist(pbIconExist);
  return CallString(68, {Value::Long(lLongitude), Value::Long(lLatitude), editable.Arg(), iconExist.Arg()});
}

L CVistrel::SetMemberPopupInfo(L lLongitude, L lLatitude, std::string_view pszPopupString) {
  return CallLong(61, {Value::Long(lLongitude), Value::Long(lLatitude), Str(pszPopupString)});
}

L CVistrel::DeletePopupWindow() { return CallLong(77); }

L CVistrel::BeginRubber(L lType, L lFlag, L rgb) {
  return CallLong(19, {Value::Long(lType), Value::Long(lFlag), Value::Long(rgb)});
}

L CVistrel::EndRubber(L lFlag, L rgb) { return CallLong(20, {Value::Long(lFlag), Value::Long(rgb)}); }

// Longitude comes before latitude, as in GetRubberPoint, which hands a point back in the same
// order.
L CVistrel::AddRubberPoint(L lLongitude, L lLatitude) {
  return CallLong(53, {Value::Long(lLongitude), Value::Long(lLatitude)});
}

L CVistrel::CancelRubberPoint() { return CallLong(31); }

L CVistrel::GetRubberPointNum() { return CallLong(32); }

// The index selects the point and the coordinates arrive through the pointers; the return value is
// the control's result, not a coordinate.
L CVistrel::GetRubberPoint(L lIndex, L* plLongitude, L* plLatitude) {
  return CallLong(33, {Value::Long(lIndex), Value::Ref(plLongitude), Value::Ref(plLatitude)});
}

// Both arguments are positions in the band, not a position and new coordinates, so this call alone
// cannot move a point to another place on the map.
L CVistrel::ReplaceRubberPoint(L lPos1, L lPos2) { return CallLong(92, {Value::Long(lPos1), Value::Long(lPos2)}); }

// Names the point by position, whereas CancelRubberPoint takes no argument and leaves the choice
// to the control.
L CVistrel::DelRubberPoint(L lPos) { return CallLong(93, {Value::Long(lPos)}); }

// Invoke of the map control: the properties and DISPIDs 8 to 50. The
// arguments arrive converted to the declared types (vistrel_dispatch_table
// .cpp); strings are CP932 bytes, by-reference arguments point at the
// caller's variables and may be null.
#include "mapctrl/engine/control/vistrel_ctrl.h"
#include "mapctrl/engine/control/vistrel_dispids.h"

using plat::component::DispatchMember;
using plat::component::DispStatus;
using plat::component::InvokeKind;
using plat::component::Value;
namespace d = vistrel::dispid;

// Tries the DISPID in two stages: InvokeFirst knows the properties and the lower method ids,
// InvokeSecond only methods, so it is asked only when the kind is Method. Either one returns true
// as soon as it has recognised the id, and the member's own result travels in r. Ok therefore
// means that the call was delivered, not that the member succeeded; an id that neither stage takes
// ends as MemberNotFound.
DispStatus CVistrelCtrl::Invoke(const DispatchMember& member, InvokeKind kind, std::span<Value> a, Value& r) {
  if (InvokeFirst(member.id, kind, a, r)) return DispStatus::Ok;
  if (kind == InvokeKind::Method && InvokeSecond(member.id, a, r)) return DispStatus::Ok;
  return DispStatus::MemberNotFound;
}

// The property switch runs before the kind is looked at, so a property id is answered for a put, a
// get or a method call alike. After a put, r holds what the setter left in the field, which need
// not equal the argument.
bool CVistrelCtrl::InvokeFirst(int32_t id, InvokeKind kind, std::span<Value> a, Value& r) {
  const bool put = kind == InvokeKind::PropertyPut;
  // Only the character pointer is handed on, so for the member a text ends at its first zero byte.
  // The index is not checked here or in L: the span must hold as many values as the case reads,
  // eleven for kDrawMapToDC2 (a[0] to a[10]).
  auto s = [&](std::size_t i) { return a[i].AsString().c_str(); };
  auto L = [&](std::size_t i) { return a[i].AsLong(); };
  // Returns true whatever v is, so a member's failure code reaches the caller as a result and does
  // not turn into MemberNotFound.
  auto ok = [&](int32_t v) {
    r = Value::Long(v);
    return true;
  };
  switch (id) {
    case d::kLongitude:
      if (put) SetLongitude(L(0));
      return ok(centreLon_);
    case d::kLatitude:
      if (put) SetLatitude(L(0));
      return ok(centreLat_);
    case d::kScale:
      if (put) SetScale(a[0].AsDouble());
      r = Value::Double(scale_);
      return true;
    case d::kExecMode:
      if (put) SetExecMode(L(0));
      return ok(execMode_);
    case d::kCacheSize:
      if (put) SetCacheSize(L(0));
      return ok(cacheSize_);
    case d::kCacheDir:
      if (put) SetCacheDir(s(0));
      r = Value::String(cacheDir_);
      return true;
    case d::kVicsRestrict: r = Value::String(vicsRestrict_); return true;
    case d::kHwnd: r = Value::Handle(Handle()); return true;
  }
  // From here on the ids are methods. A get or put that carries one of them stops here, and Invoke
  // does not ask InvokeSecond for those kinds either.
  if (kind != InvokeKind::Method) return false;
  switch (id) {
    case d::kUpdateMap: return ok(UpdateMap(L(0), L(1), a[2].AsDouble(), a[3].AsDouble()));
    case d::kSetNetInfo: return ok(SetNetInfo(s(0), s(1), s(2), s(3)));
    case d::kInitalize: return ok(Initalize());
    case d::kClearCache: return ok(ClearCache());
    case d::kDrawMapToDC:
      return ok(DrawMapToDC(a[0].AsHandle(), L(1), L(2), a[3].AsDouble(), a[4].AsDouble(), L(5), L(6), L(7), L(8)));
    case d::kSetNetMode: return ok(SetNetMode(a[0].AsShort()));
    case d::kGetNetMode: r = Value::Short(GetNetMode()); return true;
    case d::kUpdateMap2: return ok(UpdateMap2(L(0), L(1), L(2), L(3)));
    case d::kSetLayerFileNum: return ok(SetLayerFileNum(a[0].AsShort()));
    case d::kSetRouteFileName: return ok(SetRouteFileName(s(0), L(1), L(2), L(3), L(4)));
    case d::kClearRouteFile: return ok(ClearRouteFile());
    // The long's bits are taken as a COLORREF, red in the lowest byte: 255 is pure red, 0xFF0000
    // pure blue.
    case d::kBeginRubber: return ok(BeginRubber(L(0), L(1), static_cast<COLORREF>(L(2))));
    case d::kEndRubber: return ok(EndRubber(L(0), static_cast<COLORREF>(L(1))));
    case d::kCalcWindowToLonlat: return ok(CalcWindowToLonlat(L(0), L(1), a[2].LongRef(), a[3].LongRef()));
    case d::kGetRouteInfo: return ok(GetRouteInfo(a[0].AsShort(), a[1].LongRef(), a[2].LongRef(), a[3].LongRef()));
    case d::kSetAID: return ok(SetAID(s(0)));
    case d::kSetBoxServerInfo: return ok(SetBoxServerInfo(s(0), s(1), s(2)));
    case d::kSetUID: return ok(SetUID(s(0)));
    case d::kSetMapServerInfo: return ok(SetMapServerInfo(s(0), s(1), s(2)));
    case d::kSearchFigureID: return ok(SearchFigureID(L(0), L(1), a[2].LongRef()));
    case d::kSetScaleFileNum: return ok(SetScaleFileNum(a[0].AsShort()));
    case d::kCalcLonlatToWindow: return ok(CalcLonlatToWindow(L(0), L(1), a[2].LongRef(), a[3].LongRef()));
    // Stored as given, with no repaint asked. OnDraw uses it only while previewMul_ differs from
    // 1.0; at 1.0 it works with the fixed mode 3.
    case d::kSetPrintMode: printMode_ = L(0); return ok(0);
    case d::kCancelRubberPoint: return ok(CancelRubberPoint());
    case d::kGetRubberPointNum: return ok(GetRubberPointNum());
    case d::kGetRubberPoint: return ok(GetRubberPoint(L(0), a[1].LongRef(), a[2].LongRef()));
    case d::kSetTempIcon: return ok(SetTempIcon(a[0].AsShort(), L(1), L(2)));
    case d::kDrawMapToDC2:
      return ok(DrawMapToDC2(a[0].AsHandle(), a[1].AsHandle(), L(2), L(3), a[4].AsDouble(), a[5].AsDouble(), L(6),
                             L(7), L(8), L(9), a[10].AsDouble()));
    case d::kGetMapType: return ok(GetMapType(a[0].AsDouble()));
    case d::kGetIconString: r = Value::String(GetIconString(L(0), L(1))); return true;
    case d::kSetIconInfo: return ok(SetIconInfo(a[0].AsHandle()));
    case d::kSearchFigureID2:
      return ok(SearchFigureID2(L(0), L(1), a[2].LongRef(), a[3].LongRef(), a[4].BoolRef(), a[5].LongRef(),
                                a[6].LongRef()));
    // The low 16 bits select the mode and the high 16 carry an icon number that DrawCursorIcon
    // reads in mode 4: 0x00070004 is mode 4 with icon 7.
    case d::kSetCursorMode: SetCursorMode(static_cast<uint32_t>(L(0))); return ok(0);
    case d::kUpdateServiceInfo: return ok(UpdateServiceInfo());
    // The paint multiplies the map's scale by this and sizes the marks by its inverse: 2.0 doubles
    // the scale and halves the marks. Because of that division it must not be zero. r stays as it
    // came in, as for the other members without a result.
    case d::kSetPreviewMul: previewMul_ = a[0].AsDouble(); return true;
    case d::kApplyTemplate: return ok(ApplyTemplate(s(0), a[1].AsShort()));
    case d::kChangeCursor: return ok(ChangeCursor(s(0), a[1].AsShort(), a[2].AsShort()));
    case d::kGetMaxScale: r = Value::Double(maxScale_); return true;
    case d::kSetMaxScale: SetMaxScale(a[0].AsDouble()); return true;
    case d::kGetMinScale: r = Value::Double(minScale_); return true;
    case d::kSetMinScale: SetMinScale(a[0].AsDouble()); return true;
    case d::kUpdateServiceInfoFromFile: return ok(UpdateServiceInfoFromFile(s(0)));
    case d::kIsNearRoute: return ok(IsNearRoute(L(0), L(1)));
  }
  // For a method this is no failure yet: Invoke goes on to InvokeSecond.
  return false;
}

// Invoke of the map control: DISPIDs 51 to 99.
#include "mapctrl/engine/control/vistrel_ctrl.h"
#include "mapctrl/engine/control/vistrel_dispids.h"

using plat::component::Value;
namespace d = vistrel::dispid;

namespace {

// A rectangle argument of four longs: the member works on a copy, which
// goes back to the caller's buffer. get() is null when the caller gave
// fewer than four.
class RectArg {
 public:
  // The span refers to the caller's longs, read in the order left, top, right, bottom: 10, 20,
  // 110, 70 gives a rectangle 100 wide and 50 high. Values after the fourth are neither read nor
  // written.
  explicit RectArg(const Value& v) : buffer_(v.LongBuffer()) {
    if (buffer_.size() >= 4) rect_ = RECT{buffer_[0], buffer_[1], buffer_[2], buffer_[3]};
  }
  // Copies back whether the member succeeded or not; corners it left alone return with their old
  // values. A buffer of fewer than four longs is not touched.
  ~RectArg() {
    if (buffer_.size() < 4) return;
    buffer_[0] = rect_.left;
    buffer_[1] = rect_.top;
    buffer_[2] = rect_.right;
    buffer_[3] = rect_.bottom;
  }
  // A copy would bring a second destructor, and the one running last would overwrite the caller's
  // corners with its own.
  RectArg(const RectArg&) = delete;
  RectArg& operator=(const RectArg&) = delete;
  // The pointer leads to the member rect_, so it is valid only as long as this object lives.
  RECT* get() { return buffer_.size() >= 4 ? &rect_ : nullptr; }

 private:
  // Not owned: the caller's memory has to outlive this object, since the destructor still writes
  // to it.
  std::span<int32_t> buffer_;
  RECT rect_{};
};

// An OLE_COLOR argument.
COLORREF Colour(const Value& v) { return static_cast<COLORREF>(v.AsLong()); }

}  // namespace

// Needs no invoke kind, because Invoke comes here only for a method that InvokeFirst did not take.
// Each case reads its arguments by position, so the order and types here must agree with the
// declared ones. False makes Invoke answer MemberNotFound.
bool CVistrelCtrl::InvokeSecond(int32_t id, std::span<Value> a, Value& r) {
  auto s = [&](std::size_t i) { return a[i].AsString().c_str(); };
  auto L = [&](std::size_t i) { return a[i].AsLong(); };
  auto S = [&](std::size_t i) { return a[i].AsShort(); };
  auto ok = [&](int32_t v) {
    r = Value::Long(v);
    return true;
  };
  switch (id) {
    case d::kDrawCrossPoint: {
      // The case has its own block so that rect ends with it: the return expression runs the
      // member first, then the destructor writes the corners back, all before the caller sees the
      // result. The other rectangle cases rely on the same order.
      RectArg rect(a[1]);
      return ok(DrawCrossPoint(a[0].AsHandle(), rect.get(), L(2), a[3].AsDouble(), L(4), a[5].AsDouble()));
    }
    case d::kGetRouteSimInfo:
      return ok(GetRouteSimInfo(L(0), L(1), a[2].LongRef(), a[3].LongRef(), a[4].LongRef(), a[5].LongRef(),
                                a[6].LongRef(), a[7].StringRef()));
    case d::kAddRubberPoint: return ok(AddRubberPoint(L(0), L(1)));
    case d::kGetNearestRouteInfo:
      return ok(GetNearestRouteInfo(L(0), L(1), a[2].LongRef(), a[3].LongRef(), a[4].DoubleRef(), a[5].LongRef()));
    case d::kGetRouteRect: {
      // Here the write-back matters most: the corners the member puts into the copy reach the
      // caller only through the destructor.
      RectArg rect(a[0]);
      return ok(GetRouteRect(rect.get()));
    }
    case d::kDrawJCT: {
      RectArg rect(a[1]);
      return ok(DrawJCT(a[0].AsHandle(), rect.get(), L(2), L(3), L(4)));
    }
    case d::kSearchCrossPointByLonlat: return ok(SearchCrossPointByLonlat(L(0), L(1), a[2].LongRef(), a[3].LongRef()));
    case d::kGetRouteTollInfo:
      return ok(GetRouteTollInfo(L(0), a[1].StringRef(), a[2].StringRef(), a[3].LongRef(), a[4].LongRef(),
                                 a[5].LongRef()));
    case d::kGetNearRouteMapList: return ok(GetNearRouteMapList(S(0), S(1), a[2].LongList()));
    case d::kGetMapData: return ok(GetMapData(S(0), S(1), S(2), S(3), a[4].LongRef(), a[5].StringRef()));
    case d::kSetMemberPopupInfo: return ok(SetMemberPopupInfo(L(0), L(1), s(2)));
    case d::kReadLocalContentsFile: return ok(ReadLocalContentsFile());
    case d::kGetMapTotalSize: return ok(GetMapTotalSize());
    // Nothing is put into r, so the caller finds it as it was passed in; UpdateIcon, ActiveRoute
    // and SetScrollMode do the same.
    case d::kUpdateSymbol: UpdateSymbol(); return true;
    case d::kUpdateIcon: UpdateIcon(); return true;
    case d::kSetDLPTelNo: return ok(SetDLPTelNo(s(0)));
    case d::kGetDLPTelNo: r = Value::String(GetDLPTelNo()); return true;
    case d::kSearchFigureID3: r = Value::String(SearchFigureID3(L(0), L(1), a[2].BoolRef(), a[3].BoolRef())); return true;
    case d::kUpdateMap3: return ok(UpdateMap3(L(0), L(1), S(2), a[3].AsDouble()));
    case d::kSetTempIcon2: return ok(SetTempIcon2(S(0), L(1), L(2), s(3)));
    case d::kSetPaperInfo: {
      // The order is the one PaperOf unpacks: physical width and height, offset x and y,
      // horizontal and vertical size, then pixels per inch across and down. The array lives only
      // until the case returns, so the values have to be copied, not pointed at.
      const int32_t values[8] = {L(0), L(1), L(2), L(3), L(4), L(5), L(6), L(7)};
      return ok(SetPaperInfo(values));
    }
    case d::kSetDownloadArea: return ok(SetDownloadArea(L(0), L(1), L(2), L(3), L(4)));
    case d::kSetDownloadAddr: return ok(SetDownloadAddr(s(0), L(1)));
    case d::kGetDownloadMapSize: return ok(GetDownloadMapSize(L(0), a[1].LongRef(), a[2].LongRef(), a[3].LongRef()));
    case d::kDownloadMap: return ok(DownloadMap(L(0)));
    case d::kReleaseDownloadArea: return ok(ReleaseDownloadArea());
    case d::kDeletePopupWindow: return ok(DeletePopupWindow());
    case d::kSetVicsFile: return ok(SetVicsFile(s(0)));
    case d::kClearVicsFiles: return ok(ClearVicsFiles());
    case d::kIsVicsEnable: return ok(IsVicsEnable(a[0].AsDouble()));
    case d::kGetVicsCgiParam: return ok(GetVicsCgiParam(a[0].LongRef(), a[1].LongRef()));
    case d::kSetVicsDispInfo: return ok(SetVicsDispInfo(L(0), L(1)));
    case d::kGetRouteGuideInfo:
      return ok(GetRouteGuideInfo(L(0), a[1].LongRef(), a[2].StringRef(), a[3].LongRef(), a[4].LongRef(),
                                  a[5].LongRef(), a[6].LongRef()));
    case d::kSetRouteColor: {
      // The fourteen arguments are matched to the fields purely by position: seven route colours,
      // the translucency flag at 7, then an edge and a background colour for each of the three
      // boxes. Moving one assignment without its index would silently swap colours.
      vistrel::RouteColourSet c;
      c.simPath = Colour(a[0]), c.base = Colour(a[1]), c.baseToll = Colour(a[2]);
      c.parallel1 = Colour(a[3]), c.parallel1Toll = Colour(a[4]);
      c.parallel2 = Colour(a[5]), c.parallel2Toll = Colour(a[6]);
      // True is stored as -1, false as 0. ComposeMapOverlays only compares it with 0, and draws
      // the box under the mouse opaque even when it is set.
      c.resultBoxTrans = a[7].AsBool() ? -1 : 0;
      c.boxBaseEdge = Colour(a[8]), c.boxBaseBk = Colour(a[9]);
      c.boxParallel1Edge = Colour(a[10]), c.boxParallel1Bk = Colour(a[11]);
      c.boxParallel2Edge = Colour(a[12]), c.boxParallel2Bk = Colour(a[13]);
      return ok(SetRouteColor(c));
    }
    case d::kSwitchRoutePoints: return ok(SwitchRoutePoints(L(0), Colour(a[1])));
    case d::kSetPointList: return ok(SetPointList(a[0].AsHandle()));
    case d::kGetPointList: return ok(GetPointList(L(0), L(1)));
    case d::kSetTempIcon3: return ok(SetTempIcon3(S(0), L(1), L(2), S(3)));
    case d::kGetRouteCutInfo: return ok(GetRouteCutInfo(L(0), a[1].LongRef(), L(2), L(3), s(4)));
    case d::kDrawMapToDC3:
      return ok(DrawMapToDC3(a[0].AsHandle(), L(1), L(2), a[3].AsDouble(), a[4].AsDouble(), L(5), L(6), L(7), L(8),
                             L(9)));
    case d::kActiveRoute: ActiveRoute(L(0)); return true;
    case d::kReplaceRubberPoint: return ok(ReplaceRubberPoint(L(0), L(1)));
    case d::kDelRubberPoint: return ok(DelRubberPoint(L(0)));
    // Kept unchecked and read back unchanged by kGetScrollMode: after setting 2, the getter
    // answers 2 unless other code has changed the field.
    case d::kSetScrollMode: scrollMode_ = L(0); return true;
    case d::kGetScrollMode: return ok(scrollMode_);
    case d::kDrawRouteGuide: {
      RectArg rect(a[1]);
      return ok(DrawRouteGuide(a[0].AsHandle(), rect.get(), L(2), L(3), L(4)));
    }
    case d::kGetSaPaDataSize: return ok(GetSaPaDataSize(L(0), a[1].LongRef(), a[2].LongRef()));
    case d::kGetSaPaData: return ok(GetSaPaData(L(0), a[1].StringRef(), a[2].LongRef()));
    case d::kGetRouteGuideInformationEx:
      // The result goes out as a boolean, not as a long code, so it cannot pass through ok.
      r = Value::Bool(GetRouteGuideInformationEx(L(0), L(1), a[2].LongRef(), a[3].StringRef(), a[4].StringRef(),
                                                 a[5].LongRef(), a[6].LongRef()));
      return true;
    case d::kSetRouteMapTarget: return ok(SetRouteMapTarget(s(0), L(1)));
    case d::kSetSecureRequests: return ok(SetSecureRequests(a[0].AsShort()));
  }
  return false;
}

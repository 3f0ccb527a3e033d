// The elements of "Vn-XML.xml", level by level.
#include "app/ui/skin/skin_loader.h"

#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;
using plat::xml::Node;
using plat::xml::NodeType;

namespace {

// Names compare byte for byte in CP932.
std::string NameOf(const Node& n) { return plat::text::FromUtf8(n.Name()); }
std::string TextOf(const Node& n) { return plat::text::FromUtf8(n.Text()); }
// An element without digits, an empty one included, gives 0 and so replaces a default instead of
// keeping it.
int IntOf(const Node& n) { return ReadSkinInt(TextOf(n)); }
COLORREF ColorOf(const Node& n) { return ReadSkinColor(TextOf(n)); }

// Calls f(name, node) for each child element; comments and text are skipped.
template <typename F>
void ForEachElement(const Node& parent, F&& f) {
  // Children arrive in document order, so where a setting is repeated within one parent the last
  // one wins.
  for (const Node& child : parent.ChildNodes()) {
    if (child.Type() == NodeType::Element) f(NameOf(child), child);
  }
}

// Serves sizes as well as positions; the caller passes the two child names to look for. A child
// that is absent leaves its output as it was, so the field's default stays.
void ReadXY(const Node& node, std::string_view xName, std::string_view yName, int& x, int& y) {
  ForEachElement(node, [&](const std::string& name, const Node& c) {
    if (name == xName) x = IntOf(c);
    if (name == yName) y = IntOf(c);
  });
}

// Bit 0 goes to x and bit 1 to y: 1 gives (1, 0), 2 gives (0, 1) and 3 gives (1, 1); higher bits
// are ignored. For buttons, HitTestButton multiplies the window's growth by these values, so they
// must stay 0 or 1.
void ReadBits(const Node& node, int& fixX, int& fixY) {
  const int bits = IntOf(node);
  fixX = bits & 1;
  fixY = (bits >> 1) & 1;
}

// A shade that the element leaves out keeps its earlier value.
void Read3D(const Node& node, COLORREF& hilight, COLORREF& light, COLORREF& shadow, COLORREF& dkShadow) {
  ForEachElement(node, [&](const std::string& name, const Node& c) {
    if (name == "Vn_HILIGHT") hilight = ColorOf(c);
    if (name == "Vn_LIGHT") light = ColorOf(c);
    if (name == "Vn_SHADOW") shadow = ColorOf(c);
    if (name == "Vn_DKSHADOW") dkShadow = ColorOf(c);
  });
}

void ReadTextColors(const Node& node, COLORREF& normal, COLORREF& selected, COLORREF& disabled) {
  ForEachElement(node, [&](const std::string& name, const Node& c) {
    if (name == "Vn_テキストデフォルト"_sjv) normal = ColorOf(c);
    if (name == "Vn_テキスト選択"_sjv) selected = ColorOf(c);
    if (name == "Vn_テキスト使用不可"_sjv) disabled = ColorOf(c);
  });
}

// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal.
// Case matters.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

// Joins by plain concatenation, so skinFolder must be set, with its trailing separator, before
// Load runs. An empty element yields the folder itself and not an empty string; readers that treat
// empty as unset test TextOf first.
std::string CSkinLoader::File(const Node& node) const { return s_.skinFolder + TextOf(node); }

// Goes through the document element's children in file order and stops at the first nonzero
// result. What was read until then stays in the object, so after a failure the caller has to
// discard it.
int CSkinLoader::Load(const char* file) {
  plat::xml::Document doc;
  if (!doc.LoadFile(file)) return kSkinXmlLoadFailed;
  const Node root = doc.Root();
  if (!root || !root.HasChildNodes()) return kSkinNoNodes;
  for (const Node& child : root.ChildNodes()) {
    if (child.Type() != NodeType::Element) continue;
    const int r = ReadTopLevel(NameOf(child), child);
    if (r != 0) return r;
    // A tool-bar background that names no existing file is dropped.
    if (s_.toolBarImage[0] != '\0' && !plat::fs::Exists(s_.toolBarImage)) {
      // Clearing the first byte makes the path an empty string; the size is reset with it so that
      // no size is left for an image that is gone.
      s_.toolBarImage[0] = '\0';
      s_.toolBarWidth = s_.toolBarHeight = 0;
    }
  }
  return 0;
}

// Unknown names fall through to 0, so a skin file may hold elements this reader does not know.
// Only the frame image list can fail the load from here. A repeated list element appends to its
// list, while a repeated single setting overwrites the earlier one.
int CSkinLoader::ReadTopLevel(const std::string& name, const Node& node) {
  if (name == "Vn_BGImageList") return ReadBGImageList(node);
  if (name == "Vn_DialogBG") {
    ForEachElement(node, [&](const std::string& n, const Node& c) {
      if (n == "Vn_ダイアログ背景"_sjv) s_.dialogBG = ColorOf(c);
      if (n == "Vn_3DColor") Read3D(c, s_.dialogHilight, s_.dialogLight, s_.dialogShadow, s_.dialogDkShadow);
    });
  } else if (name == "Vn_BmpBtnList") {
    ForEachElement(node, [&](const std::string& n, const Node& c) {
      if (n == "Vn_BmpButton") ReadBmpButton(c);
    });
  } else if (name == "Vn_アイコン"_sjv) {
    ForEachElement(node, [&](const std::string& n, const Node& c) {
      if (n == "Vn_アイコン表示位置"_sjv) ReadXY(c, "Vn_アイコンX座標"_sjv, "Vn_アイコンY座標"_sjv, s_.logoX, s_.logoY);
      if (n == "Vn_アイコンサイズ"_sjv) ReadXY(c, "Vn_アイコン幅"_sjv, "Vn_アイコン高さ"_sjv, s_.logoWidth, s_.logoHeight);
      if (n == "Vn_アイコン画像ファイル"_sjv) s_.logoImage = File(c);
    });
  } else if (name == "Vn_地図"_sjv) {
    ForEachElement(node, [&](const std::string& n, const Node& c) {
      if (n == "Vn_地図表示位置"_sjv) ReadXY(c, "Vn_地図X座標"_sjv, "Vn_地図Y座標"_sjv, s_.mapX, s_.mapY);
      if (n == "Vn_地図サイズ"_sjv) ReadXY(c, "Vn_地図幅"_sjv, "Vn_地図高さ"_sjv, s_.mapWidth, s_.mapHeight);
      // Giving a colour here is what turns the map border on, since the field starts as unset.
      if (n == "Vn_地図囲み線色"_sjv) s_.mapFrameColor = ColorOf(c);
    });
  } else if (name == "Vn_ボタン"_sjv) {
    ForEachElement(node, [&](const std::string& n, const Node& c) {
      if (n == "Vn_ボタン標準色"_sjv) s_.buttonFace = ColorOf(c);
      if (n == "Vn_ボタン選択色"_sjv) s_.buttonSelected = ColorOf(c);
      if (n == "Vn_ボタン使用不可色"_sjv) s_.buttonDisabled = ColorOf(c);
      if (n == "Vn_TextColor") ReadTextColors(c, s_.buttonTextDefault, s_.buttonTextSelected, s_.buttonTextDisabled);
      if (n == "Vn_3DColor") Read3D(c, s_.buttonHilight, s_.buttonLight, s_.buttonShadow, s_.buttonDkShadow);
    });
  } else if (name == "Vn_TextColor") {
    ReadTextColors(node, s_.textDefault, s_.textSelected, s_.textDisabled);
  } else if (name == "Vn_ZoomWindow") {
    ReadZoomWindow(node);
  } else if (name == "Vn_AccessoryList") {
    ForEachElement(node, [&](const std::string& n, const Node& c) {
      if (n == "Vn_Accessory") ReadAccessory(c);
    });
  } else if (name == "Vn_Communication") {
    ReadCommunication(node);
  } else if (name == "Vn_ToolBtnList") {
    ForEachElement(node, [&](const std::string& n, const Node& c) {
      if (n == "Vn_ToolButton") ReadToolButton(c);
    });
  } else if (name == "Vn_Frame") {
    ForEachElement(node, [&](const std::string& n, const Node& c) {
      if (n == "Vn_SizeFix") s_.sizeFixed = IntOf(c);
      if (n == "Vn_SizeX") s_.sizeX = IntOf(c);
      if (n == "Vn_SizeY") s_.sizeY = IntOf(c);
    });
  } else if (name == "Vn_ToolBar") {
    ReadToolBar(node);
  } else if (name == "Vn_Preview") {
    ReadPreview(node);
  } else if (name == "Vn_DodeZezeList") {
    ForEachElement(node, [&](const std::string& n, const Node& c) {
      if (n == "Vn_DodeZezeImage") ReadDodeZezeImage(c);
    });
  }
  return 0;
}

// Has its own loop because it must leave the function in the middle of the list, which a return
// inside a ForEachElement callback would not do. One empty path fails the whole load, not just
// this image.
int CSkinLoader::ReadBGImageList(const Node& node) {
  for (const Node& c : node.ChildNodes()) {
    if (c.Type() != NodeType::Element || NameOf(c) != "Vn_BGImage") continue;
    const std::string text = TextOf(c);
    // Tested before the folder is put in front, because the joined path would no longer be empty.
    if (text.empty()) return kSkinEmptyFramePath;
    auto record = std::make_shared<tagSSKINBGIMAGE>();
    plat::text::CopyToField(record->image, sizeof record->image, s_.skinFolder + text);
    s_.bgImages.push_back(std::move(record));
  }
  return 0;
}

// The record is added even when children are missing; with a width or height of 0 HitTestButton
// cannot hit it. Records keep the file's order and HitTestButton returns the first match, so the
// order decides between overlapping buttons.
void CSkinLoader::ReadBmpButton(const Node& node) {
  auto b = std::make_shared<tagSSKINBUTTON>();
  ForEachElement(node, [&](const std::string& n, const Node& c) {
    if (n == "Vn_ボタン表示位置"_sjv) ReadXY(c, "Vn_ボタンX座標"_sjv, "Vn_ボタンY座標"_sjv, b->x, b->y);
    if (n == "Vn_ボタンサイズ"_sjv) ReadXY(c, "Vn_ボタン幅"_sjv, "Vn_ボタン高さ"_sjv, b->width, b->height);
    if (n == "Vn_ボタン画像ファイル"_sjv) b->image = File(c);
    if (n == "Vn_ボタンFIX"_sjv) ReadBits(c, b->fixX, b->fixY);
    if (n == "Vn_ボタンAction"_sjv) b->actionId = IntOf(c);
    if (n == "Vn_ボタンAddon"_sjv) {
      // Depends on the action read so far within this button.
      const std::string text = TextOf(c);
      const bool link = StartsWith(text, "http://") || StartsWith(text, "file://");
      // Actions 47 and 53 take the text only with one of the two prefixes, action 52 takes any
      // text, and other actions drop it. If this element stands before the button's action
      // element, actionId is still 0 and the text is dropped.
      if (((b->actionId == 47 || b->actionId == 53) && link) || b->actionId == 52) b->addon = text;
    }
    // Needs the action to come first as well. Action 54 takes a tip but no addon, action 52 an
    // addon but no tip.
    if (n == "Vn_ボタンTip"_sjv && (b->actionId == 47 || b->actionId == 53 || b->actionId == 54)) b->tip = TextOf(c);
  });
  s_.buttons.push_back(std::move(b));
}

void CSkinLoader::ReadZoomWindow(const Node& node) {
  ForEachElement(node, [&](const std::string& n, const Node& c) {
    if (n == "Vn_縮尺上ボタン"_sjv) s_.zoomUpImage = File(c);
    if (n == "Vn_縮尺下ボタン"_sjv) s_.zoomDownImage = File(c);
    if (n == "Vn_縮尺つまみ"_sjv) s_.zoomThumbImage = File(c);
    if (n == "Vn_縮尺バー背景色"_sjv) s_.zoomBG = ColorOf(c);
    if (n == "Vn_3DColor") Read3D(c, s_.zoomHilight, s_.zoomLight, s_.zoomShadow, s_.zoomDkShadow);
  });
}

void CSkinLoader::ReadAccessory(const Node& node) {
  auto a = std::make_shared<tagSSKINACCESSORY>();
  ForEachElement(node, [&](const std::string& n, const Node& c) {
    if (n == "Vn_アクセサリ表示位置"_sjv) ReadXY(c, "Vn_アクセサリX座標"_sjv, "Vn_アクセサリY座標"_sjv, a->x, a->y);
    if (n == "Vn_アクセサリ画像ファイル"_sjv) a->image = File(c);
    if (n == "Vn_アクセサリFIX"_sjv) ReadBits(c, a->fixX, a->fixY);
  });
  // Added whatever was found, so an accessory without an image element stays in the list with an
  // empty path.
  s_.accessories.push_back(std::move(a));
}

// The status and switch groups use the same child names for their position and FIX elements, so
// each group needs its own inner pass to send them to its own fields.
void CSkinLoader::ReadCommunication(const Node& node) {
  ForEachElement(node, [&](const std::string& n, const Node& c) {
    if (n == "Vn_Com_Status") {
      ForEachElement(c, [&](const std::string& m, const Node& e) {
        if (m == "Vn_ComBmp表示位置"_sjv) ReadXY(e, "Vn_ComBmpX座標"_sjv, "Vn_ComBmpY座標"_sjv, s_.statusX, s_.statusY);
        if (m == "Vn_OnLineBmpファイル"_sjv) s_.statusOnlineImage = File(e);
        if (m == "Vn_OffLineBmpファイル"_sjv) s_.statusOfflineImage = File(e);
        if (m == "Vn_OnAccessBmpファイル"_sjv) s_.statusAccessImage = File(e);
        if (m == "Vn_ComBmpFIX") ReadBits(e, s_.statusFixX, s_.statusFixY);
      });
    } else if (n == "Vn_Com_Button") {
      ForEachElement(c, [&](const std::string& m, const Node& e) {
        if (m == "Vn_ComBmp表示位置"_sjv) ReadXY(e, "Vn_ComBmpX座標"_sjv, "Vn_ComBmpY座標"_sjv, s_.switchX, s_.switchY);
        if (m == "Vn_OnButtonBmpファイル"_sjv) {
          s_.switchOnImage = File(e);
          // The switch takes its size from the "on" bitmap alone, which is loaded here just to be
          // measured. If it cannot be loaded, both sizes become 0.
          const plat::draw::Size size = s_.GetBitmapFileSize(s_.switchOnImage.c_str());
          s_.switchWidth = size.cx;
          s_.switchHeight = size.cy;
        }
        if (m == "Vn_OffButtonBmpファイル"_sjv) s_.switchOffImage = File(e);
        if (m == "Vn_ComBmpFIX") ReadBits(e, s_.switchFixX, s_.switchFixY);
        if (m == "Vn_ComBmpStatus") s_.switchSplit = IntOf(e);
      });
    }
  });
}

void CSkinLoader::ReadToolButton(const Node& node) {
  auto b = std::make_shared<tagSSKINTOOLBUTTON>();
  ForEachElement(node, [&](const std::string& n, const Node& c) {
    if (n == "Vn_Toolボタン位置"_sjv) ReadXY(c, "Vn_ToolボタンX座標"_sjv, "Vn_ToolボタンY座標"_sjv, b->x, b->y);
    if (n == "Vn_Toolボタンサイズ"_sjv) ReadXY(c, "Vn_Toolボタン幅"_sjv, "Vn_Toolボタン高さ"_sjv, b->width, b->height);
    if (n == "Vn_Toolボタン画像ファイル"_sjv) b->image = File(c);
    if (n == "Vn_ToolボタンFIX"_sjv) ReadBits(c, b->fixX, b->fixY);
    if (n == "Vn_ToolボタンAction"_sjv) b->actionId = IntOf(c);
    if (n == "Vn_ToolボタンGenre"_sjv) plat::text::CopyToField(b->genre, sizeof b->genre, TextOf(c));
    if (n == "Vn_ToolボタンSubGenre"_sjv) plat::text::CopyToField(b->subGenre, sizeof b->subGenre, TextOf(c));
    // The array has 51 bytes: room for 50 and the terminator, which is 25 double-byte CP932
    // characters.
    if (n == "Vn_ToolボタンTip"_sjv) plat::text::CopyToField(b->toolTip, sizeof b->toolTip, TextOf(c));
  });
  s_.toolButtons.push_back(std::move(b));
}

void CSkinLoader::ReadToolBar(const Node& node) {
  ForEachElement(node, [&](const std::string& n, const Node& c) {
    // An empty text is skipped because File would turn it into the bare skin folder.
    if (n == "Vn_BGImage" && !TextOf(c).empty()) {
      plat::text::CopyToField(s_.toolBarImage, sizeof s_.toolBarImage, File(c));
    }
    if (n == "Vn_ToolBarサイズ"_sjv) ReadXY(c, "Vn_ToolBar幅"_sjv, "Vn_ToolBar高さ"_sjv, s_.toolBarWidth, s_.toolBarHeight);
  });
}

void CSkinLoader::ReadPreview(const Node& node) {
  ForEachElement(node, [&](const std::string& n, const Node& c) {
    if (n == "Vn_ボタン幅"_sjv) s_.previewButtonWidth = IntOf(c);
    if (n == "Vn_ボタン高さ"_sjv) s_.previewButtonHeight = IntOf(c);
    // Stays null for the size elements and unknown names, so that one copy below serves all three
    // paths.
    char* target = nullptr;
    if (n == "Vn_ButtonBack") target = s_.previewBackImage;
    if (n == "Vn_ButtonForward") target = s_.previewForwardImage;
    if (n == "Vn_ButtonPrint") target = s_.previewPrintImage;
    // The length is written out because sizeof on this pointer would not give the array's size; it
    // must match the declared length of the three preview arrays.
    if (target != nullptr && !TextOf(c).empty()) plat::text::CopyToField(target, 261, File(c));
  });
}

// Both colours start as unset, and GetDodeZezeImage answers 5 for a record that lacks either. The
// record is added all the same, so indexes follow the order of the entries in the file.
void CSkinLoader::ReadDodeZezeImage(const Node& node) {
  auto t = std::make_shared<tagSSKINTPIMAGE>();
  ForEachElement(node, [&](const std::string& n, const Node& c) {
    if (n == "Vn_TP画像ファイル"_sjv) plat::text::CopyToField(t->image, sizeof t->image, File(c));
    if (n == "Vn_TP描画幅"_sjv) t->drawWidth = IntOf(c);
    if (n == "Vn_TP描画高さ"_sjv) t->drawHeight = IntOf(c);
    if (n == "Vn_TP背景色"_sjv) t->bgColor = ColorOf(c);
    if (n == "Vn_TPテキスト"_sjv) t->textColor = ColorOf(c);
  });
  s_.dodeZezeImages.push_back(std::move(t));
}

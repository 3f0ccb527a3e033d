// The program's icons: a map sheet with a position pin for the program, the
// four message marks (red disc with a cross, blue disc with "?", amber
// triangle with "!", blue disc with "i"), and a written sheet for the
// support-report program.
#include "app/data/program_icons.h"

#include <cstdint>
#include <functional>

#include "app/data/program_canvas.h"
#include "app/ui/dialogs/message_dlg.h"
#include "mapctrl/tools/control_pictures.h"
#include "mapctrl/tools/control_resources.h"
#include "platform/fs/fs.h"
#include "platform/ini/ini.h"

namespace pndata {

namespace {

constexpr int kSize = 32;
// Drawn on this colour; it becomes the icon's transparent part.
constexpr COLORREF kKey = RGB(255, 0, 255);

void ProgramMark(Canvas& c) {
  // A folded map sheet: three panels, light and shaded in turn.
  const POINT sheet[] = {{2, 7}, {11, 4}, {20, 7}, {29, 4}, {29, 26}, {20, 29}, {11, 26}, {2, 29}};
  c.Polygon(sheet, 8, RGB(222, 236, 214), RGB(40, 70, 50));
  const POINT middle[] = {{11, 4}, {20, 7}, {20, 29}, {11, 26}};
  c.Polygon(middle, 4, RGB(196, 220, 236), RGB(40, 70, 50));
  // Roads across it.
  c.Line(3, 20, 28, 14, RGB(240, 190, 60), 2);
  c.Line(14, 6, 17, 27, RGB(250, 250, 250), 2);
  // The position pin.
  c.Ellipse(RECT{13, 2, 27, 16}, RGB(214, 48, 40), RGB(110, 20, 16));
  const POINT tip[] = {{15, 12}, {25, 12}, {20, 22}};
  c.Polygon(tip, 3, RGB(214, 48, 40), RGB(110, 20, 16));
  c.Fill(RECT{16, 11, 25, 14}, RGB(214, 48, 40));
  c.Ellipse(RECT{17, 6, 23, 12}, RGB(250, 250, 250), RGB(250, 250, 250));
}

void Disc(Canvas& c, COLORREF fill, COLORREF edge) {
  c.Ellipse(RECT{1, 1, 31, 31}, edge, edge);
  c.Ellipse(RECT{3, 3, 29, 29}, fill, fill);
}

void ErrorMark(Canvas& c) {
  Disc(c, RGB(210, 40, 36), RGB(120, 16, 12));
  c.Line(10, 10, 22, 22, RGB(255, 255, 255), 4);
  c.Line(22, 10, 10, 22, RGB(255, 255, 255), 4);
}

void QuestionMark(Canvas& c) {
  Disc(c, RGB(40, 110, 200), RGB(16, 50, 110));
  c.Text(RECT{0, 1, kSize, kSize}, "?", 22, RGB(255, 255, 255), true);
}

void WarningMark(Canvas& c) {
  const POINT outer[] = {{16, 1}, {31, 29}, {1, 29}};
  c.Polygon(outer, 3, RGB(120, 80, 0), RGB(120, 80, 0));
  const POINT inner[] = {{16, 5}, {28, 27}, {4, 27}};
  c.Polygon(inner, 3, RGB(250, 196, 30), RGB(250, 196, 30));
  c.Fill(RECT{14, 10, 18, 21}, RGB(30, 30, 30));
  c.Fill(RECT{14, 23, 18, 26}, RGB(30, 30, 30));
}

void InformationMark(Canvas& c) {
  Disc(c, RGB(40, 110, 200), RGB(16, 50, 110));
  c.Fill(RECT{14, 7, 18, 11}, RGB(255, 255, 255));
  c.Fill(RECT{14, 13, 18, 25}, RGB(255, 255, 255));
  c.Fill(RECT{11, 13, 14, 15}, RGB(255, 255, 255));
  c.Fill(RECT{11, 23, 21, 25}, RGB(255, 255, 255));
}

// The support report: a written sheet with a folded corner, and the
// program's pin on it.
void SupportMark(Canvas& c) {
  const POINT sheet[] = {{5, 1}, {21, 1}, {27, 7}, {27, 30}, {5, 30}};
  c.Polygon(sheet, 5, RGB(250, 250, 246), RGB(70, 80, 90));
  const POINT fold[] = {{21, 1}, {21, 7}, {27, 7}};
  c.Polygon(fold, 3, RGB(210, 214, 220), RGB(70, 80, 90));
  for (int y = 11; y <= 25; y += 4) c.Line(9, y, y < 20 ? 23 : 16, y, RGB(120, 130, 150), 1);
  c.Ellipse(RECT{17, 17, 29, 29}, RGB(214, 48, 40), RGB(110, 20, 16));
  c.Ellipse(RECT{21, 21, 25, 25}, RGB(250, 250, 250), RGB(250, 250, 250));
}

// A point of a package that brings no icon of its own: the position pin.
void PackagePointMark(Canvas& c) {
  c.Ellipse(RECT{7, 1, 25, 19}, RGB(214, 48, 40), RGB(110, 20, 16));
  const POINT tip[] = {{9, 13}, {23, 13}, {16, 30}};
  c.Polygon(tip, 3, RGB(214, 48, 40), RGB(110, 20, 16));
  c.Fill(RECT{10, 12, 23, 16}, RGB(214, 48, 40));
  c.Ellipse(RECT{12, 6, 20, 14}, RGB(250, 250, 250), RGB(250, 250, 250));
}

// The canvas as an icon picture: the key colour is transparent.
vistrel::tools::Picture ToPicture(const Canvas& c) {
  vistrel::tools::Picture p(c.Width(), c.Height());
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) {
      const COLORREF v = c.bitmap().GetPixel(x, y);
      if (v == kKey) continue;
      p.At(x, y) = 0xFF000000u | ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
    }
  }
  return p;
}

struct IconEntry {
  int id;
  const char* file;
  void (*draw)(Canvas&);
};

constexpr IconEntry kIcons[] = {
    {kProgramIconId, "Program.ico", ProgramMark},
    {kDialogIconId, "Dialog.ico", ProgramMark},
    {kIconHand, "MsgError.ico", ErrorMark},
    {kIconQuestion, "MsgQuestion.ico", QuestionMark},
    {kIconExclamation, "MsgWarning.ico", WarningMark},
    {kIconAsterisk, "MsgInformation.ico", InformationMark},
    {kSupportWindowIconId, "Support.ico", SupportMark},
    {kSupportDialogIconId, "SupportDialog.ico", SupportMark},
};

}  // namespace

bool WriteProgramIcons(std::string_view programFolder, std::string* error) {
  for (const IconEntry& icon : kIcons) {
    Canvas canvas(kSize, kSize, kKey);
    icon.draw(canvas);
    if (!vistrel::tools::WriteNumberedPicture(programFolder, "Icon", std::to_string(icon.id), icon.file,
                                              vistrel::tools::EncodeIco(ToPicture(canvas)), error))
      return false;
  }
  Canvas package(kSize, kSize, kKey);
  PackagePointMark(package);
  const std::string image = plat::fs::Join(programFolder, "Image");
  const std::string icon = plat::fs::Join(image, "icon.ico");
  if (!plat::fs::MakeDirectories(image) ||
      !plat::fs::WriteFileAtomic(icon, vistrel::tools::EncodeIco(ToPicture(package)))) {
    if (error != nullptr) *error = "cannot write " + icon;
    return false;
  }
  return true;
}

}  // namespace pndata

#include "app/tools/print_job.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/mapif/print_map.h"
#include "app/tools/print_attribution.h"
#include "app/tools/print_panel.h"
#include "platform/draw/dc.h"
#include "platform/handles/handles.h"
#include "platform/print/print.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;
using plat::draw::DC;

namespace {

std::string FormatMinimum(const char* format, double value) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// Step 3: every margin against its minimum (0.05 mm of slack); the first
// failure in the order bottom, left, right, top is reported and every
// failing margin set to its minimum.
bool CheckMinimumMargins(CPrintPanel& panel, CPrintHost& host) {
  struct Check {
    CPrintPanel::Margin margin;
    double minimum;
    const char* message;
  };
  const Check checks[] = {
      {CPrintPanel::kBottom, panel.MinVertical(), "下余白は%.1fmm以上を指定してください。"_sj},
      {CPrintPanel::kLeft, panel.MinHorizontal(), "左余白は%.1fmm以上を指定してください。"_sj},
      {CPrintPanel::kRight, panel.MinHorizontal(), "右余白は%.1fmm以上を指定してください。"_sj},
      {CPrintPanel::kTop, panel.MinVertical(), "上余白は%.1fmm以上を指定してください。"_sj},
  };
  const Check* first = nullptr;
  for (const Check& c : checks) {
    if (panel.GetMargin(c.margin) + 0.05 >= c.minimum) continue;
    if (first == nullptr) first = &c;
  }
  if (first == nullptr) return true;
  host.ShowMessageBox(FormatMinimum(first->message, first->minimum), MB_OK);
  host.FocusMarginEdit(first->margin);
  for (const Check& c : checks)
    if (panel.GetMargin(c.margin) + 0.05 < c.minimum) panel.SetMargin(c.margin, c.minimum);
  panel.WriteMarginTexts();
  return false;
}

// What the person is told of a document that failed: a file that could
// not be written is named; a printer's failure gets the job's own text.
std::string DocumentFailureText(const plat::print::Printer& printer, std::string printerText) {
  if (printer.LastFailure() != plat::print::Printer::DocFailure::NotWritten) return printerText;
  return "印刷結果をファイルに書き込めませんでした。\n"_sj + printer.OutputFile();
}

plat::draw::Font ScaledFont(const plat::draw::FontSpec& spec, int factor) {
  plat::draw::FontSpec scaled = spec;
  scaled.height = std::abs(spec.height) * factor;
  return plat::draw::Font::Create(scaled);
}

// Measures text at (x, y) with format | DT_CALCRECT; returns the rectangle.
RECT Measure(DC& dc, std::string_view text, int x, int y, unsigned format) {
  RECT rect{x, y, x, y};
  dc.DrawText(text, rect, format | DT_CALCRECT);
  return rect;
}

void Draw(DC& dc, std::string_view text, RECT rect, unsigned format) { dc.DrawText(text, rect, format); }

void MoveUp(RECT& rect) {
  const int h = rect.bottom - rect.top;
  rect.top -= h;
  rect.bottom -= h;
}

// The map at a third of the printer's resolution or less, stretched onto
// the page by the printer. False when no bitmap small enough can be made.
bool DrawReducedMap(CPrintMap& map, DC& printerDc, plat::HandleId printerHandle, int32_t lon, int32_t lat,
                    double scale, int x0, int y0, int x1, int y1, int screenDpi) {
  const int w = x1 - x0, h = y1 - y0;
  std::shared_ptr<DC> memory;
  const int d = ReducedDivisor(w, h, [&](int bw, int bh) {
    memory = std::shared_ptr<DC>(DC::CreateImage(bw, bh, screenDpi, screenDpi));
    return memory != nullptr;
  });
  if (d == 0) return false;
  const plat::HandleId id = plat::HandleTable::Instance().Add(plat::HandleKind::DeviceContext, memory);
  const auto status = map.DrawMapToDC2(static_cast<int32_t>(id), static_cast<int32_t>(printerHandle), lon, lat, scale,
                                       0.0, 0, 0, w / d, h / d, d);
  printerDc.StretchBlt(x0, y0, w, h, *memory, 0, 0, w / d, h / d, SRCCOPY);
  plat::HandleTable::Instance().Remove(id);
  return status == 0;
}

}  // namespace

int ReducedDivisor(int width, int height, const std::function<bool(int, int)>& canCreate) {
  for (int d = 3; width / d >= 1 && height / d >= 1; ++d)
    if (canCreate(width / d, height / d)) return d;
  return 0;
}

void RunPrintJob(CPrintPanel& panel, CPrintHost& host) {
  // From its question to its last page the print is one piece of work: a
  // close that comes meanwhile (from a dialog of its own, from a wait for
  // the map) is carried out after it, never under it.
  plat::ModalWork job;
  if (panel.NoAutoUpdate()) host.RelayoutColumn(0);
  for (CPrintPanel::Margin m : {CPrintPanel::kBottom, CPrintPanel::kTop, CPrintPanel::kLeft, CPrintPanel::kRight})
    panel.SetMargin(m, std::atof(panel.MarginText(m).c_str()));
  if (!CheckMinimumMargins(panel, host)) return;
  const PrinterCaps& caps = panel.Caps();
  const double bottom = panel.GetMargin(CPrintPanel::kBottom), top = panel.GetMargin(CPrintPanel::kTop);
  const double left = panel.GetMargin(CPrintPanel::kLeft), right = panel.GetMargin(CPrintPanel::kRight);
  if (bottom + top > caps.vertSize || left + right > caps.horzSize) {
    host.ShowMessageBox(bottom + top > caps.vertSize ? "縦方向の余白のサイズが大きすぎます。"_sj
                                                     : "横方向の余白のサイズが大きすぎます。"_sj,
                        MB_OK);
    host.FocusMarginEdit(CPrintPanel::kBottom);
    return;
  }
  if (host.ShowMessageBox("印刷を開始しますか？"_sj, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // Confirmed: the file the page goes to is the person's to name.
  job.Confirm();

  CPrintMap& map = host.Map();
  const double scale = static_cast<int>(map.GetScale());  // printed at a whole-number scale
  const int32_t lon = map.GetLongitude(), lat = map.GetLatitude();
  const int flags = panel.Flags();
  map.SetPrintMode(flags & (CPrintPanel::kAdminBoundaries | CPrintPanel::kBackground | CPrintPanel::kMonochrome |
                            CPrintPanel::kResultIcons));

  const auto printer = plat::print::Printer::CreateDefault();
  if (!printer) {
    host.ShowMessageBox("プリンタがインストールされていません。"_sj, MB_OK);
    return;
  }
  DC& dc = printer->Dc();
  const int horzRes = dc.GetDeviceCaps(HORZRES), vertRes = dc.GetDeviceCaps(VERTRES);
  const int horzSize = dc.GetDeviceCaps(HORZSIZE), vertSize = dc.GetDeviceCaps(VERTSIZE);
  if (horzSize <= 0 || vertSize <= 0) {
    host.ShowMessageBox("印刷を開始できません。プリンタを確認してください。"_sj, MB_OK);
    return;
  }
  int x0 = static_cast<int>((left - panel.MinHorizontal()) * horzRes / horzSize);
  int x1 = horzRes - static_cast<int>((right - panel.MinHorizontal()) * horzRes / horzSize);
  int y0 = static_cast<int>((top - panel.MinVertical()) * vertRes / vertSize);
  int y1 = vertRes - static_cast<int>((bottom - panel.MinVertical()) * vertRes / vertSize);
  const int screenDpi = host.ScreenLogPixelsX() > 0 ? host.ScreenLogPixelsX() : 96;
  const int f = dc.GetDeviceCaps(LOGPIXELSX) / screenDpi;
  dc.SelectClipRgn(plat::draw::Region::Rect(x0, y0, x1, y1));

  host.SetWaitCursor(true);
  if (printer->StartDoc(kPrintDocumentName) <= 0) {
    host.SetWaitCursor(false);
    // The person's own cancel of the file's choice needs no word.
    if (printer->LastFailure() != plat::print::Printer::DocFailure::Cancelled)
      host.ShowMessageBox(DocumentFailureText(*printer, "印刷を開始できません。プリンタを確認してください。"_sj), MB_OK);
    return;
  }
  printer->StartPage();

  const int layout = panel.Layout();
  const int pageBottom = y1;
  if (!panel.Title().empty() && (layout == 1 || layout == 3 || layout == 4)) {
    dc.SelectFont(ScaledFont(panel.TitleFont(), f));
    constexpr unsigned kFormat = DT_SINGLELINE | DT_NOPREFIX;
    if (layout == 4) {
      RECT rect = Measure(dc, panel.Title(), x0, y1, kFormat);
      MoveUp(rect);
      Draw(dc, panel.Title(), rect, kFormat);
      y1 -= rect.bottom - rect.top + 3;
    } else {
      const RECT rect = Measure(dc, panel.Title(), x0, y0, kFormat);
      Draw(dc, panel.Title(), rect, kFormat);
      y0 += rect.bottom - rect.top + 3;
    }
  }
  if (!panel.Comment().empty() && (layout == 2 || layout == 3 || layout == 4)) {
    dc.SelectFont(ScaledFont(panel.CommentFont(), f));
    constexpr unsigned kFormat = DT_NOPREFIX | DT_NOCLIP;
    if (layout == 4) {
      const RECT rect = Measure(dc, panel.Comment(), x0, y0, kFormat);
      Draw(dc, panel.Comment(), rect, kFormat);
      y0 += rect.bottom - rect.top + 3;
    } else {
      RECT rect = Measure(dc, panel.Comment(), x0, pageBottom, kFormat);
      MoveUp(rect);
      Draw(dc, panel.Comment(), rect, kFormat);
      y1 -= rect.bottom - rect.top + 3;
    }
  }

  bool drawn = true;
  if (flags & CPrintPanel::kLowResolution)
    drawn = DrawReducedMap(map, dc, printer->Handle(), lon, lat, scale, x0, y0, x1, y1, screenDpi);
  else
    drawn = map.DrawMapToDC(static_cast<int32_t>(printer->Handle()), lon, lat, scale, 0.0, x0, y0, x1, y1) == 0;
  if (!drawn) {
    // The page would hold less than a pixel of map, or the map could not
    // be drawn (the map server refused its list): nothing is printed.
    printer->AbortDoc();
    host.SetWaitCursor(false);
    host.ShowMessageBox("印刷時にエラーが発生しました。"_sj, MB_OK);
    return;
  }

  dc.SelectClipRgn(plat::draw::Region{});
  const POINT frame[] = {{x0, y0}, {x1 - 1, y0}, {x1 - 1, y1 - 1}, {x0, y1 - 1}, {x0, y0}};
  dc.Polyline(frame, 5);

  dc.SelectFont(plat::draw::Font::Create(PrintAttributionFont(12 * f)));
  dc.SetBkMode(OPAQUE);
  dc.SetBkColor(RGB(255, 255, 255));
  dc.SetTextColor(RGB(0, 0, 0));
  const RECT size = Measure(dc, PrintAttributionText(), 0, 0, DT_NOPREFIX | DT_SINGLELINE);
  dc.SetTextAlign(TA_BOTTOM);
  dc.TextOut(std::max(0, x1 - f - (size.right - size.left)), y1 - f, PrintAttributionText());

  printer->EndPage();
  const bool ended = printer->EndDoc() > 0;
  host.SetWaitCursor(false);
  if (!ended) host.ShowMessageBox(DocumentFailureText(*printer, "印刷時にエラーが発生しました。"_sj), MB_OK);
}

// The phone route images' worker: the overview with the route's summary
// and one map image per cut of the route, saved as JPEG files.
#include "app/route/route_image_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "app/common/format_text.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"
#include "platform/draw/font.h"
#include "platform/draw/gdi_constants.h"
#include "platform/draw/jpeg.h"
#include "platform/draw/objects.h"
#include "platform/fs/fs.h"
#include "platform/handles/handles.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;
using plat::draw::Bitmap;
using plat::draw::DC;

namespace {

constexpr int kJpegQuality = 90;
constexpr int kJpegDpi = 96;
constexpr COLORREF kTextColour = RGB(79, 79, 79);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// DT_NOPREFIX keeps an "&" in a route name visible instead of taking it as an underline mark.
constexpr unsigned kLineFormat = DT_SINGLELINE | DT_NOPREFIX | DT_LEFT;

std::string AnalysisFailed() {
  return "ルート画像の解析に失敗しました。\nルートを選択し直すか、切り出しモードを変更してください。"_sj;
}
std::string OutputFailed() {
  return "ルート画像を出力できません。\n出力先の空き容量を確認し、十分な空き容量を確保してください。"_sj;
}
std::string MapFailed() {
  return "ルート画像を出力できません。\n地図を取得できませんでした。ネットワークの接続状況をご確認下さい。"_sj;
}

template <typename... A>
std::string Printf(const char* format, A... args) {
  // A longer result is cut to 255 bytes. Arguments go straight to snprintf, so a std::string must
  // be passed as c_str().
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

plat::draw::Font GothicFont(int height) {
  plat::draw::FontSpec spec;
  spec.height = height;
  spec.face = "ＭＳ Ｐゴシック"_sj;
  return plat::draw::Font::Create(spec);
}

int TextWidth(const DC& dc, std::string_view text) { return dc.GetTextExtent(text).cx; }

// The text cut at its end with "..." so that it fits into width pixels;
// a double-byte character is never split.
std::string FitWithEllipsis(const DC& dc, std::string_view text, int width) {
  if (TextWidth(dc, text) <= width) return std::string(text);
  // Cutting at recorded character ends keeps both bytes of a double-byte character together. A
  // lead byte at the very end of the text has no partner and counts as one byte.
  std::vector<std::size_t> ends;  // where each character ends
  for (std::size_t i = 0; i < text.size();) {
    i += plat::text::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    ends.push_back(i);
  }
  // Goes from the longest cut to the shortest, so the first that fits keeps the most text. If not
  // even one character fits, the result is "..." alone, whatever the width.
  for (std::size_t k = ends.size(); k-- > 0;) {
    std::string cut = std::string(text.substr(0, ends[k])) + "...";
    if (TextWidth(dc, cut) <= width) return cut;
  }
  return "...";
}

// A picture drawn through its mask (AND the mask, OR the picture) with its
// top-left corner at (x, y), or, for a right or bottom anchor, the corner
// minus the picture's size. False when either file is missing.
bool DrawMasked(DC& dc, CRouteImageHost& host, const std::string& bin, const char* name, int x, int y, bool right,
                bool bottom) {
  // The folder name is joined without a separator, so bin must already end in one.
  const std::string picturePath = bin + "Image\\" + name + ".bmp";
  const std::string maskPath = bin + "Image\\" + name + "_mask.bmp";
  const Bitmap picture = Bitmap::LoadBmp(picturePath);
  if (!picture) {
    host.Message(picturePath + "の読み込みに失敗しました"_sj);
    return false;
  }
  const Bitmap mask = Bitmap::LoadBmp(maskPath);
  if (!mask) {
    host.Message(maskPath + "の読み込みに失敗しました"_sj);
    return false;
  }
  const int w = picture.Width(), h = picture.Height();
  // For an anchor at the right or bottom the point is the corner the picture ends at: x = 238 and
  // a width of 60 put the left edge at 178.
  if (right) x -= w;
  if (bottom) y -= h;
  auto source = DC::CreateMemory(&dc);
  source->SelectBitmap(mask);
  // The AND must come first: white mask pixels keep the canvas and black ones clear it, and the OR
  // then fills the cleared shape. The picture has to be black outside its shape, and the mask as
  // large as the picture.
  dc.BitBlt(x, y, w, h, *source, 0, 0, SRCAND);
  source->SelectBitmap(picture);
  dc.BitBlt(x, y, w, h, *source, 0, 0, SRCPAINT);
  return true;
}

// A text in a white box: the box from (left, top) to (right, bottom), the
// text at (x, y).
void BoxedText(DC& dc, const RECT& box, int x, int y, std::string_view text) {
  dc.FillRect(box, plat::draw::Brush::Solid(kWhite));
  dc.TextOut(x, y, text);
}

}  // namespace

// Number 0 is the overview and 1 to n are the cuts, so n = 12 gives "Pelmaro0012.jpg". RunCut
// finds old images by this prefix and ending; a change here must be made there too.
std::string RouteImagePath(const std::string& folder, int n) {
  return plat::fs::Join(folder, Printf("%s%04d%s", "Pelmaro", n, ".jpg"));
}

// Groups the digits by threes, padding the inner groups with zeros: 500 gives 1/500, 12500 gives
// 1/12,500 and 1005000 gives 1/1,005,000.
std::string RouteImageScaleText(int32_t d) {
  if (d >= 1000000) return Printf("縮尺:1/%d,%03d,%03d"_sj, d / 1000000, d / 1000 % 1000, d % 1000);
  if (d < 1000) return Printf("縮尺:1/%03d"_sj, d);
  return Printf("縮尺:1/%d,%03d"_sj, d / 1000, d % 1000);
}

// Takes thousandths of the unit shown and cuts off after one decimal: 750 gives 0.7M and 1290
// gives 1.2M. Anything under 100 shows as 0.1M, so the text never reads 0.0M.
std::string RouteImageSizeText(int s) {
  if (s < 100) return Printf("約%d.%dM"_sj, 0, 1);
  return Printf("約%d.%dM"_sj, s / 1000, s % 1000 / 100);
}

int RouteImageEstimate(int sizeFactor, int cuts, int width, int height) {
  // One is added for the overview image. The product is formed in double because the integers
  // could overflow: a factor of 40000, 9 cuts and 240 x 320 pixels multiply to 30720000000, and
  // the result is 750.
  return static_cast<int>(static_cast<double>(sizeFactor) * (cuts + 1) * width * height * 2.44140625e-8);
}

std::vector<int32_t> CutScaleArgument(const std::vector<int32_t>& table) {
  std::vector<int32_t> scales = table;
  if (scales.empty()) return scales;
  // Fills up with the table's last scale, so a single scale is repeated in every added entry. An
  // empty table has no last entry and is returned above.
  if (scales.size() < kCutScaleEntries) scales.resize(kCutScaleEntries, table.back());
  return scales;
}

// Destroying a std::thread that is still joinable ends the program, hence the join; the cancel
// before it shortens the wait to the image in hand.
CRouteImageWriter::~CRouteImageWriter() {
  cancel_ = true;
  Join();
}

bool CRouteImageWriter::Start(RouteImageJob job) {
  // A finished run also blocks a new one until Join has been called.
  if (thread_.joinable()) return false;
  job_ = std::move(job);
  // The flags and progress are reset before the thread exists, so neither it nor a poll sees
  // values of an earlier run.
  cancel_ = false;
  finished_ = false;
  SetProgress(0, 0, 0);
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void CRouteImageWriter::Join() {
  if (thread_.joinable()) thread_.join();
}

RouteImageProgress CRouteImageWriter::Progress() const { return {current_.load(), total_.load(), result_.load()}; }

// The current number is stored last and Progress() loads it first, so a poll that sees a new
// number also sees the total that belongs to it.
void CRouteImageWriter::SetProgress(int current, int total, int result) {
  result_ = result;
  total_ = total;
  current_ = current;
}

void CRouteImageWriter::Run() {
  // The result is stored before finished_, so an owner that has seen Finished() reads the final
  // result.
  result_ = WriteImages();
  finished_ = true;  // the last thing the worker does: the owner may join now
}

// Returns 1 when the loop over the cuts ran to its end and 0 after a failure or a cancel. A count
// of 0 is accepted and gives the overview alone.
int CRouteImageWriter::WriteImages() {
  const RouteImageJob& job = job_;
  std::ifstream cuts(plat::fs::ToNative(job.cutList), std::ios::binary);
  std::string line;
  if (!cuts || !std::getline(cuts, line)) {
    host_.Message(AnalysisFailed());
    SetProgress(0, 0, 0);
    return 0;
  }
  const int n = std::atoi(line.c_str());
  if (n < 0) {
    host_.Message(AnalysisFailed());
    SetProgress(0, 0, 0);
    return 0;
  }
  // The settings dialog removed the folder it made for its write test, so a new folder is made
  // here.
  plat::fs::MakeDirectories(job.folder);

  // The canvas: a memory DC holding a 24-bit bitmap, known to the handle
  // table so the map control can draw into it.
  std::shared_ptr<DC> dc(DC::CreateMemory());
  Bitmap canvas = Bitmap::CreateDibSection(job.width, job.height);
  if (!dc || !canvas) {
    host_.Message(OutputFailed());
    // Current equal to total shows a full bar; the 0 beside it is what marks the failure.
    SetProgress(n, n, 0);
    return 0;
  }
  dc->SelectBitmap(canvas);
  const RECT all{0, 0, job.width, job.height};
  const bool walk = job.summary.mode == 1;

  // The overview image.
  {
    // Text starts below the background picture, or at 40 when it can't be loaded. That case is
    // reported, and the overview goes on in plain white.
    int top = 40;
    COLORREF back = kWhite;
    dc->FillRect(all, plat::draw::Brush::Solid(kWhite));
    const std::string backPath = job.binFolder + "Image\\back-image.bmp";
    if (const Bitmap picture = Bitmap::LoadBmp(backPath)) {
      auto source = DC::CreateMemory(dc.get());
      source->SelectBitmap(picture);
      dc->BitBlt(0, 0, picture.Width(), picture.Height(), *source, 0, 0, SRCCOPY);
      top = picture.Height();
      // The picture's bottom left pixel gives the colour for the rest of the canvas and for the
      // text background, so the picture runs on without an edge.
      back = picture.GetPixel(0, picture.Height() - 1);
      dc->FillRect(RECT{0, top, job.width, job.height}, plat::draw::Brush::Solid(back));
    } else {
      host_.Message(backPath + "の読み込みに失敗しました"_sj);
    }
    // The letter height follows the image height, within 10 to 26: a height of 320 gives (319 +
    // 79) / 21 = 18, and the line step is 18 + 3 = 21.
    const int h = std::clamp((job.height - 1 + 79) / 21, 10, 26);
    const int s = h + static_cast<int>(h * 0.2);
    const plat::draw::Font font = GothicFont(h);
    plat::draw::Font old = dc->SelectFont(font);
    dc->SetTextColor(kTextColour);
    dc->SetBkColor(back);
    dc->SetBkMode(OPAQUE);
    const int room = job.width - 1 - 10;
    // The lowest line boundary that fits, a whole number of steps below top: height 320, top 40
    // and step 21 give 317 - 277 % 21 = 313, which is 40 + 13 * 21.
    const int bottom = (job.height - 1) - 2 - ((job.height - 1) - top - 2) % s;
    int y = top;
    // Each call moves y one step down, so the order of the calls is the order of the lines, and
    // the tests against bottom below depend on how many have been drawn.
    auto draw = [&](std::string_view text) {
      RECT r{10, y, job.width - 3, y + s};
      dc->DrawText(text, r, kLineFormat);
      y += s;
    };
    auto fits = [&](std::string_view text) { return TextWidth(*dc, text) <= room; };
    const tagSROUTESUMMARY& sum = job.summary;
    const std::string d = walk ? Printf("距離 : %dm"_sj, sum.length)
                               : Printf("距離 : %.1fkm"_sj, sum.length * 0.001);
    const std::string t = walk ? "料金 : --円"_sj : Printf("料金 : %s円"_sj, FormatNumberText(sum.toll).c_str());
    const std::string v = sum.vehicle;
    std::string m;
    // -1 stands for an unknown time. 125 minutes read as 2 hours 5 minutes for a car route but
    // stay 125 minutes for a pedestrian one.
    if (sum.minutes == -1)
      m = "約--分"_sj;
    else if (sum.minutes > 59 && !walk)
      m = Printf("約%d時間%d分"_sj, sum.minutes / 60, sum.minutes % 60);
    else
      m = Printf("約%d分"_sj, sum.minutes);
    const std::string p = sum.speed == -1 ? "時速 : --km/h"_sj : Printf("時速 : %dkm/h"_sj, sum.speed);
    const std::string c = sum.priority, r = sum.traffic, k = job.scaleName;
    const std::string timeLabel = "所要時間 : "_sj, condLabel = "検索条件 : "_sj, scaleLabel = "画像縮尺 : "_sj;

    draw(FitWithEllipsis(*dc, job.routeName, job.width - 3 - 10));
    // Each group of values takes the widest layout that fits: all on one line, else two lines,
    // else one value per line. The same pattern serves the time and the search conditions.
    if (fits(d + "    " + t + " " + v)) {
      draw(d + "    " + t + " " + v);
    } else if (fits(t + " " + v)) {
      draw(d);
      draw(t + " " + v);
    } else {
      draw(d);
      draw(t);
      draw(v);
    }
    if (fits(timeLabel + m + "    " + p)) {
      draw(timeLabel + m + "    " + p);
    } else if (fits(timeLabel + m)) {
      draw(timeLabel + m);
      draw(p);
    } else {
      draw(timeLabel);
      draw(" " + m);
      draw(p);
    }
    if (!fits(c + " " + r + " ")) {
      draw(condLabel);
      draw(" " + c);
      draw(" " + r);
    } else if (!fits(condLabel + c + " " + r)) {
      draw(condLabel);
      draw(" " + c + " " + r);
    } else {
      draw(condLabel + c + " " + r);
    }
    if (!fits(scaleLabel + k)) {
      // Lines are counted ahead: label, scale, dashes and closing notice need 4 steps, and 3 when
      // the scale fits on one line. If they don't fit, the scale is left out to make room for the
      // notice.
      if (y + 4 * s <= bottom) {
        draw(scaleLabel);
        draw(" " + k);
      }
    } else if (y + 3 * s <= bottom) {
      draw(scaleLabel + k);
    }
    if (y + 2 * s <= bottom) draw(std::string(43, '-'));
    // Drawn without a room test, unlike the dashes and the scale above, which give way to it.
    draw("必ず安全な場所に止まって見て下さい"_sj);
    dc->SelectFont(old);
    if (!plat::draw::SaveJpeg(canvas, RouteImagePath(job.folder, 0), kJpegQuality, kJpegDpi)) {
      host_.Message(OutputFailed());
      SetProgress(n, n, 0);
      return 0;
    }
  }

  // One image per cut.
  const plat::draw::Font small = GothicFont(10);
  // The map control takes a handle number rather than a DC pointer, so the canvas is entered in
  // the table for the length of the loop. The loop is left by break and not by return, so that
  // Remove below is reached.
  const plat::HandleId id = plat::HandleTable::Instance().Add(plat::HandleKind::DeviceContext, dc);
  int result = 1;
  for (int i = 0; i < n; ++i) {
    // Reports images finished so far, so the counter starts at 0 and reaches n in the final call
    // after the loop.
    SetProgress(i, n, 0);
    if (cancel_) {
      result = 0;
      break;
    }
    if (!std::getline(cuts, line)) continue;  // a missing cut line: that number is skipped
    int scaleIndex = 0, lon = 0, lat = 0, distance = 0;
    // A line without four numbers is passed over like a missing one; the other images keep their
    // own numbers.
    if (std::sscanf(line.c_str(), "%d,%d,%d,%d", &scaleIndex, &lon, &lat, &distance) != 4) continue;
    // The control's row carries an index into the caller's table; one
    // outside it names no scale, and the run is refused.
    if (scaleIndex < 0 || scaleIndex >= static_cast<int>(job.scales.size())) {
      host_.Message(AnalysisFailed());
      result = 0;
      break;
    }
    const int32_t scale = job.scales[static_cast<std::size_t>(scaleIndex)];
    // The canvas is reused, so the previous page is wiped before the map is drawn.
    dc->FillRect(all, plat::draw::Brush::Solid(kWhite));
    if (!host_.DrawMap(static_cast<int32_t>(id), lon, lat, static_cast<double>(scale), all, distance)) {
      // A page without its map is not written: the run stops here, told
      // as a failure unless the user stopped it meanwhile.
      if (!cancel_) host_.Message(MapFailed());
      result = 0;
      break;
    }

    plat::draw::Font old = dc->SelectFont(small);
    dc->SetTextColor(kTextColour);
    dc->SetBkColor(kWhite);
    dc->SetBkMode(OPAQUE);
    const std::string page = Printf("%d/%d", i + 1, n);
    const plat::draw::Size pageSize = dc->GetTextExtent(page);
    const int w = pageSize.cx, th = pageSize.cy;
    // The box stands 2 pixels out from the text. With a width of 240 and text of 20 x 10, the text
    // starts at (216, 4) and the box runs from (214, 2) to (238, 16).
    BoxedText(*dc, RECT{job.width - 1 - w - 5, 2, job.width - 2, th + 6}, job.width - 1 - w - 3, 4, page);
    // distance is measured from the start of the route, so the rest to the end is the route's
    // length minus it: 1200 of 5000 m shows S:1.2km and E:3.8km.
    const int rest = job.summary.length - distance;
    const std::string start = walk ? Printf("S:%dm", distance) : Printf("S:%.1fkm", distance * 0.001);
    const std::string end = walk ? Printf("E:%dm", rest) : Printf("E:%.1fkm", rest * 0.001);
    const int dw = std::max(TextWidth(*dc, start), TextWidth(*dc, end));
    // One box holds both lines, as wide as the longer of the two; the upper line starts 2 * th + 3
    // pixels above the last row, the lower one th + 3.
    dc->FillRect(RECT{2, job.height - 1 - 2 * th - 5, dw + 6, job.height - 2}, plat::draw::Brush::Solid(kWhite));
    dc->TextOut(4, job.height - 1 - 2 * th - 3, start);
    dc->TextOut(4, job.height - 1 - th - 3, end);
    // The return values are not used: if a picture can't be loaded, DrawMasked reports it and the
    // page is still saved without it.
    DrawMasked(*dc, host_, job.binFolder, "Copyright", job.width - 2, job.height - 2, true, true);
    DrawMasked(*dc, host_, job.binFolder, "Compasses", 2, 18, false, false);
    const std::string scaleText = RouteImageScaleText(scale);
    const int sw = TextWidth(*dc, scaleText);
    // Drawn after the map and both pictures, so the scale stays readable on top. With 10 pixel
    // high text the box ends at 16, just above the compass picture at 18.
    BoxedText(*dc, RECT{2, 2, sw + 6, th + 6}, 4, 4, scaleText);
    dc->SelectFont(old);
    if (!plat::draw::SaveJpeg(canvas, RouteImagePath(job.folder, i + 1), kJpegQuality, kJpegDpi)) {
      host_.Message(OutputFailed());
      result = 0;
      break;
    }
  }
  plat::HandleTable::Instance().Remove(id);
  SetProgress(n, n, result);
  return result;
}

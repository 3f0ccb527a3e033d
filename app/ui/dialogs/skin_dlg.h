// The skinned dialog base: nearly every dialog and palette page derives
// from it. It can draw the dialog's frame itself in the skin's dialog
// colours, sets the caption and the program icon, and answers the dialog's
// own colour request in one of four colour schemes (0 the skin's dialog
// colours; 1, 2, 3 the skin's phone-directory entries 0, 1, 2).
//
// Colours are read from the application's skin (app/ui/skin/skin_access.h)
// at every paint and colour request. GUI thread only.
#pragma once

#include <string>

#include "platform/dialog/dialog.h"

// The program icon set on every skinned dialog.
inline constexpr int kProgramIconId = 164;

class CSkinDlg : public plat::dlg::Dialog {
 public:
  CSkinDlg(unsigned templateId, HWND parent);
  ~CSkinDlg() override;

  // Before creation: caption, icon and whether the dialog draws its frame
  // itself. The background and text arguments are not used. Returns 1.
  int SetSkinStyle(COLORREF background, const char* caption, HICON icon, int ownFrame, const char* text);
  // Frees the colour brush, then destroys the window.
  bool DestroyWindow();
  // Draws the frame again and repaints the client area (after a skin change).
  void RedrawFrame();
  // For pages: when the update rectangle touches an edge of the client area,
  // a highlight line down the left edge and shadow lines down the right and
  // along the bottom edge.
  void DrawPageFrame(HDC dc, int left, int top, int right, int bottom);
  // Puts a copy of the text on the clipboard; nothing for NULL.
  void CopyToClipboard(const char* text);

  // Frame sizes measured at the last own-frame drawing: window minus client.
  int FrameWidth() const { return frameCx_; }
  int FrameHeight() const { return frameCy_; }

  int colorScheme = 0;

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  void PreSubclassWindow() override;
  int OnCreate(const plat::CreateStruct& cs) override;
  HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlColor) override;
  // Answers a colour request: the text drawn transparent in `text`, and
  // `brush` set to `background` and handed out (the brush must outlive its
  // use by the caller, so it is a member of the dialog).
  static HBRUSH AnswerColors(HDC dc, COLORREF background, COLORREF text, plat::draw::Brush& brush);

 private:
  void DrawOwnFrame();
  void DrawCaptionLine();
  // The scheme's background and text colours.
  void SchemeColors(COLORREF* background, COLORREF* text) const;

  int ownFrame_ = 0;
  std::string caption_;
  HICON icon_ = 0;
  plat::draw::Brush brush_;  // the brush last handed out
  int frameCx_ = 0;
  int frameCy_ = 0;
};

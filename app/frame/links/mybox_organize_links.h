// The favourites organiser's links to the program: the main frame (its
// favourites client, session check, result evaluation and messages), the
// local contents store it syncs and the favourites palette whose organise
// button opens it. It owns the organiser dialog, made on the first Open.
// The main frame hands the organiser the client's answers (Deliver) while
// IsOpen. GUI thread only.
#pragma once

#include <functional>
#include <memory>

#include "app/favorites/dialogs/mybox_organize_dlg.h"
#include "app/frame/frame_links.h"

class CMainFrame;
class CGenreList;
class CLocalContents;
class CMyBoxPaletteLinks;

class CMyBoxOrganizeLinks final : public CMyBoxOrganizeHost {
 public:
  // store: the favourites' store (null: none yet); limit: the user's
  // favourites limit; genres: the main frame's favourite genre list,
  // loaded from the store when it was not yet (null: none).
  CMyBoxOrganizeLinks(std::function<CLocalContents*()> store, std::function<int()> limit, CMyBoxPaletteLinks& palette,
                      std::function<const CGenreList*()> genres)
      : store_(std::move(store)), limit_(std::move(limit)), palette_(palette), genres_(std::move(genres)) {}
  ~CMyBoxOrganizeLinks() override;

  void Attach(CMainFrame* frame) { frame_ = frame; }
  // Opens the organiser (the palette's organise command).
  void Open();
  bool IsOpen() const { return open_; }
  // The client's answers for the organiser; false for another reply.
  bool Deliver(FrameReply to);
  CMyBoxOrganizeDlg* Dialog() { return dlg_.get(); }

  // CMyBoxOrganizeHost.
  CMyBoxFacility& MyBox() override;
  bool CheckSession() override;
  void UpdateServerResult(int code) override;
  bool LastAnswerOk() override;
  int ShowMessage(std::string_view text, unsigned type) override;
  int ShowMessageOver(std::string_view text, unsigned type, HWND over) override;
  bool CheckFolderLimit() override;
  int FavouritesLimit() override;
  void SyncStore() override;
  bool GenreNames(const std::string& code, std::string* genre, std::string* subGenre) override;
  void SetOrganiserOpen(bool open) override { open_ = open; }
  void OrganiserShown() override;
  void OrganiserClosed() override;
  HWND FrameWindow() override;

 private:
  std::function<CLocalContents*()> store_;
  std::function<int()> limit_;
  CMyBoxPaletteLinks& palette_;
  std::function<const CGenreList*()> genres_;
  CMainFrame* frame_ = nullptr;
  std::unique_ptr<CMyBoxOrganizeDlg> dlg_;
  bool open_ = false;
};

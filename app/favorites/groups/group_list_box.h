// The owner-drawn list of the group windows: the groups of the group list
// page (group mode) and the members of the group edit dialog (member mode),
// as one- or two-line rows with publish, role and state marks.
//
// A row is added with its text (copied and owned by the list), then given a
// reference to the caller's record (tagSGROUPDATA in group mode,
// tagSGROUPMEMBER in member mode), which the caller keeps alive while the
// row exists. A group row's text is "name\r\n  comment", led by a vertical
// tab when the user's own position is published to the group.
//
// The marks are cells of the application's sprite sheets, drawn through the
// icon painter: the sheet is named by its picture's resource number.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/favorites/lists/wide_row_list_box.h"

// Sprite sheets of the marks (picture and mask resources 301/300, 298/299, 238/283).
inline constexpr int kPublishMarkSheet = 301;  // 16 x 16: 0 published (red figure), 1 not (grey)
inline constexpr int kRoleMarkSheet = 298;     // 32 wide: 0 owner, 1 member, 2 invited, 3 greyed member
inline constexpr int kStateMarkSheet = 238;    // 16, 31 and 18 wide: 0 new, 1 updated, 2 full

class CGroupListBox : public CWideRowListBox {
 public:
  enum Mode : std::uint8_t { kGroupMode = 1, kMemberMode = 2 };

  CGroupListBox() = default;
  ~CGroupListBox() override;

  // The row's index, or -1 when it could not be added.
  virtual int AddRow(const char* text);
  // The control's result, or -1 for a bad index.
  virtual int SetRowData(int index, const void* data);
  virtual const void* GetRowData(int index) const;
  // Empties the rows, their texts and the horizontal scroll range.
  virtual void ResetContent();

  std::uint8_t mode = kGroupMode;


 protected:
  bool DrawItem(const DRAWITEMSTRUCT& dis) override;
  bool MeasureItem(MEASUREITEMSTRUCT& mis) override;

 private:
  struct Row {
    int index = -1;
    std::string text;
    const void* data = nullptr;
  };
  const Row* RowAt(int index) const;

  std::vector<std::unique_ptr<Row>> rows_;
};

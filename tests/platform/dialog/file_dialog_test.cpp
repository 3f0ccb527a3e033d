#include "platform/dialog/file_dialog.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>

#include "platform/window/message_loop.h"

namespace plat::dlg {
namespace {

// A save dialog gives a typed name without extension the chosen type's own
// extension (the caller's default only where the type names none).
TEST(FileDialog, TypedNamesGetTheChosenTypesExtension) {
  const struct {
    int type;
    const char* typed;
    const char* path;
  } cases[] = {
      {0, "menu", "/out/menu.csv"},    {1, "menu", "/out/menu.poix"}, {2, "menu", "/out/menu.csv"},
      {1, "menu.poi", "/out/menu.poi"}, {1, "a.b", "/out/a.b"},
  };
  for (const auto& c : cases) {
    SetFileDialogResponder([&](FileDialogWindow& w) {
      w.ChooseType(c.type);
      w.SetFolder("/out");
      w.TypeFileName(c.typed);
      w.PressOk();
    });
    FileDialogSpec spec;
    spec.open = false;
    spec.defaultExt = ".csv";
    spec.filters = ParseFileFilter("CSV (*.csv)|*.csv|POIX (*.poix;*.poi)|*.poix;*.poi|All|*.*||");
    const FileDialogResult r = RunFileDialog(spec);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.path, c.path) << c.type << " " << c.typed;
    EXPECT_EQ(r.filterIndex, c.type + 1);
  }
  SetFileDialogResponder({});
}

// The standard dialogs belong to a Japanese program: they speak Japanese
// whatever the user's locale is.
TEST(StandardDialogs, SpeakJapaneseUnderAnyLocale) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES"}) setenv(name, "C", 1);
  unsetenv("LANGUAGE");
  Application app;
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QString::fromUtf16(u"アドレス:"));
  QFileDialog files;
  files.setOption(QFileDialog::DontUseNativeDialog, true);
  auto* buttons = files.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  ASSERT_NE(buttons->button(QDialogButtonBox::Cancel), nullptr);
  EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QString::fromUtf16(u"キャンセル"));
}

}  // namespace
}  // namespace plat::dlg

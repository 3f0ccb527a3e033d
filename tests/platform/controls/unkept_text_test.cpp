// Characters that the system's text (CP932) cannot hold, typed or pasted
// into any entry (edit, multi-line and password edit, the entry of a combo
// box, rich edit): left out of the text, and named to the user.
#include <QComboBox>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QKeyEvent>
#include <QTextEdit>

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"
#include "platform/controls/rich_edit.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/qt_window.h"
#include "tests/platform/controls/controls_test_util.h"

using namespace plat::literals;

namespace plat::testing {
namespace {

class UnkeptTextTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    ASSERT_TRUE(parent_.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 300}, 0, 0));
    SetMessageBoxResponder([this](const MessageBoxRequest& r) {
      told_.emplace_back(r.utf8Text);
      return IDOK;
    });
  }
  void TearDown() override {
    SetMessageBoxResponder({});
    ControlsTest::TearDown();
  }
  // Keys typed one by one, each with its character.
  static void Type(QWidget* editor, const QString& text) {
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, c.isLetter() ? Qt::Key_A : Qt::Key_unknown, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(editor, &press);
      QKeyEvent release(QEvent::KeyRelease, c.isLetter() ? Qt::Key_A : Qt::Key_unknown, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(editor, &release);
    }
  }
  // What an input method (or a paste) puts in at once.
  static void Commit(QWidget* editor, const char* utf8) {
    QInputMethodEvent ev(QString(), {});
    ev.setCommitString(QString::fromUtf8(utf8));
    QCoreApplication::sendEvent(editor, &ev);
  }
  ParentWindow parent_;
  std::vector<std::string> told_;
};

TEST_F(UnkeptTextTest, EveryEntryLeavesOutWhatCp932LacksAndNamesIt) {
  const std::string e = reinterpret_cast<const char*>(u8"é");
  const struct {
    const char* kind;
    bool secret;  // a password: its characters are not shown
  } kinds[] = {{"edit", false}, {"multi-line edit", false}, {"password", true}, {"combo box", false}, {"rich edit", false}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    const std::string kind = k.kind;
    std::unique_ptr<ctl::Control> control;
    QWidget* editor = nullptr;
    const RECT place{10, 10, 250, 120};
    if (kind == "combo box") {
      auto combo = std::make_unique<ctl::ComboBox>();
      ASSERT_TRUE(combo->Create(WS_VISIBLE | CBS_DROPDOWN, place, parent_.Handle(), 1));
      editor = WidgetOf(combo->Handle())->findChild<QComboBox*>()->lineEdit();
      control = std::move(combo);
    } else if (kind == "rich edit") {
      auto rich = std::make_unique<ctl::RichEdit>();
      ASSERT_TRUE(rich->Create(WS_VISIBLE | ES_MULTILINE, place, parent_.Handle(), 1));
      editor = WidgetOf(rich->Handle())->findChild<QTextEdit*>();
      control = std::move(rich);
    } else {
      auto edit = std::make_unique<ctl::Edit>();
      const std::uint32_t style = kind == "password" ? ES_PASSWORD : kind == "edit" ? 0 : ES_MULTILINE;
      ASSERT_TRUE(edit->Create(WS_VISIBLE | style, place, parent_.Handle(), 1));
      if (kind == "multi-line edit") editor = WidgetOf(edit->Handle())->findChild<QPlainTextEdit*>();
      else editor = WidgetOf(edit->Handle())->findChild<QLineEdit*>();
      control = std::move(edit);
    }
    ASSERT_NE(editor, nullptr);
    told_.clear();

    // Typed key by key: the character is not taken, the next one is.
    Type(editor, QString::fromUtf8(("caf" + e + "s").c_str()));
    ASSERT_TRUE(Application::ProcessEventsUntil([&] { return !told_.empty(); }, 60000));
    EXPECT_EQ(control->GetWindowText(), "cafs");
    ASSERT_EQ(told_.size(), 1u);
    EXPECT_EQ(told_[0].find(e) != std::string::npos, !k.secret) << told_[0];

    // Put in at once: the rest is taken, and each character left out is
    // named once.
    if (!k.secret) {
      told_.clear();
      Commit(editor, reinterpret_cast<const char*>(u8"é東京😀é"));
      ASSERT_TRUE(Application::ProcessEventsUntil([&] { return !told_.empty(); }, 60000));
      EXPECT_EQ(control->GetWindowText(), "cafs東京"_sj);
      ASSERT_EQ(told_.size(), 1u);
      EXPECT_NE(told_[0].find(e + " " + reinterpret_cast<const char*>(u8"😀")), std::string::npos) << told_[0];
    }
    control->Destroy();
  }
}

}  // namespace
}  // namespace plat::testing

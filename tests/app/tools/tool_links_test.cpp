// The frame's links to the measuring tool and the map link panel, before a
// main frame is attached (the map calls then fail quietly).
#include "app/tools/tool_links.h"

#include <gtest/gtest.h>

#include "platform/shell/shell.h"
#include "tests/support/gui_environment.h"

namespace {

TEST(ToolLinks, MeasuringAndMapLinksOpenAnswerAndClose) {
  CToolLinks links;
  EXPECT_FALSE(links.IsMeasureVisible());
  EXPECT_FALSE(links.AddMeasurePoint(1, 2, false));  // not open: refused
  EXPECT_FALSE(links.RemoveLastMeasurePoint());
  EXPECT_FALSE(links.ClearMeasurePoints());
  links.OpenMeasure();
  EXPECT_TRUE(links.IsMeasureVisible());
  EXPECT_EQ(links.Measure().GetMode(), CMeasurePanel::kArea);  // the default MeasureFlag 7
  EXPECT_TRUE(links.AddMeasurePoint(502920000, 128448000, false));
  EXPECT_TRUE(links.RemoveLastMeasurePoint());
  EXPECT_TRUE(links.ClearMeasurePoints());
  links.CloseMeasure();
  EXPECT_FALSE(links.IsMeasureVisible());

  plat::shell::RecordingOpener opener;
  links.MailLinkPoint(1, 2);  // closed: nothing
  links.OpenMailLink(1);
  EXPECT_TRUE(links.IsMailLinkVisible());
  EXPECT_EQ(links.MailLinkKind(), 1);
  links.MailLinkPoint(502920000, 128448000);
  ASSERT_EQ(opener.Urls().size(), 1u);
  EXPECT_EQ(opener.Urls()[0].rfind("mailto:?body=", 0), 0u);
  links.SetMailLinkKind(3);
  links.MailLinkPoint(502920000, 128448000);
  EXPECT_EQ(opener.Urls().size(), 1u);
  links.CloseMailLink();
  EXPECT_FALSE(links.IsMailLinkVisible());
}

}  // namespace

// The frame's links to the measuring tool and the map link panel, before a
// main frame is attached (the map calls then fail quietly).
#include "app/frame/links/tool_links.h"

#include <gtest/gtest.h>

#include "platform/print/print.h"
#include "platform/shell/shell.h"
#include "tests/support/gui_environment.h"

namespace {

// Drives one CToolLinks object through its public calls with no main frame attached. Measuring and
// mail links are opened, given points and closed, print settings make a round trip through the
// panel, and the printer check runs on replaced global print state.
TEST(ToolLinks, MeasuringAndMapLinksOpenAnswerAndClose) {
  CToolLinks links;
  EXPECT_FALSE(links.IsMeasureVisible());
  EXPECT_FALSE(links.AddMeasurePoint(1, 2, false));  // not open: refused
  EXPECT_FALSE(links.RemoveLastMeasurePoint());
  EXPECT_FALSE(links.ClearMeasurePoints());
  links.OpenMeasure();
  EXPECT_TRUE(links.IsMeasureVisible());
  // 7 is 1 + 2 + 4; the 4 bit selects areas, so the tool does not start in distance mode.
  EXPECT_EQ(links.Measure().GetMode(), CMeasurePanel::kArea);  // the default MeasureFlag 7
  EXPECT_TRUE(links.AddMeasurePoint(502920000, 128448000, false));
  EXPECT_TRUE(links.RemoveLastMeasurePoint());
  // The only point is already gone, so true here means the tool is open, not that something was
  // cleared.
  EXPECT_TRUE(links.ClearMeasurePoints());
  links.CloseMeasure();
  EXPECT_FALSE(links.IsMeasureVisible());

  // Must exist before the first point is sent, since it collects the URLs that the checks below
  // count.
  plat::shell::RecordingOpener opener;
  links.MailLinkPoint(1, 2);  // closed: nothing
  links.OpenMailLink(1);
  EXPECT_TRUE(links.IsMailLinkVisible());
  EXPECT_EQ(links.MailLinkKind(), 1);
  links.MailLinkPoint(502920000, 128448000);
  // Exactly one URL also proves that the point sent while closed opened nothing. The assert guards
  // the [0] below.
  ASSERT_EQ(opener.Urls().size(), 1u);
  EXPECT_EQ(opener.Urls()[0].rfind("mailto:?body=", 0), 0u);
  // With kind 3 a point opens no mail, so the count stays at 1.
  links.SetMailLinkKind(3);
  links.MailLinkPoint(502920000, 128448000);
  EXPECT_EQ(opener.Urls().size(), 1u);
  links.CloseMailLink();
  EXPECT_FALSE(links.IsMailLinkVisible());
}

TEST(ToolLinks, PrintSettingsGoIntoThePanelAndComeBackOut) {
  CToolLinks links;
  PrintSettings in;
  in.title = "T";
  in.comment = "C\r\nD";
  in.titleFont.height = -20;
  in.commentFont.face = "Face";
  in.margins[0] = 1.5;
  in.margins[3] = 7.0;
  in.layout = 3;
  in.flags = CPrintPanel::kMonochrome | CPrintPanel::kResultIcons;
  // Written before the panel is shown: the values must survive its opening.
  links.WritePrintSettings(in);
  links.ShowPrintPanel(true);
  EXPECT_TRUE(links.IsPrintPanelOpen());
  // Starts from defaults, so the values matched below can only come from the panel.
  PrintSettings out;
  links.ReadPrintSettings(out);
  EXPECT_EQ(out.title, "T");
  EXPECT_EQ(out.comment, "C\r\nD");
  EXPECT_EQ(out.titleFont.height, -20);
  EXPECT_EQ(out.commentFont.face, "Face");
  EXPECT_EQ(out.margins[0], 1.5);
  EXPECT_EQ(out.margins[3], 7.0);
  EXPECT_EQ(out.layout, 3);
  EXPECT_EQ(out.flags, in.flags);
  links.ShowPrintPanel(false);
  EXPECT_FALSE(links.IsPrintPanelOpen());
}

// Without a printer queue the desktop's PDF file printer counts as the
// installed printer: printing opens.
TEST(ToolLinks, ThePdfFilePrinterCountsAsAnInstalledPrinter) {
  // An empty list means no printers; std::nullopt, at the end, removes the override.
  plat::print::SetInstalledPrintersForTest(std::vector<plat::print::InstalledPrinter>{});
  const plat::print::PrinterSetup before = plat::print::SetPrinterSetup({});
  CToolLinks links;
  // EXPECT rather than ASSERT: a failure must still reach the two restoring calls, as this state
  // outlives the test.
  EXPECT_TRUE(links.HasDefaultPrinter());
  plat::print::SetPrinterSetup(before);
  plat::print::SetInstalledPrintersForTest(std::nullopt);
}

}  // namespace

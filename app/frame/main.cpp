// PelmaroNavi: the application object's start-up, the message loop until
// the main frame goes, and the shut-down.
#include <string>
#include <vector>

#include "app/frame/navi_app.h"
#include "app/frame/navi_links.h"
#include "platform/window/message_loop.h"

int main(int argc, char** argv) {
  plat::Application application(argc, argv);
  CNaviLinks links;
  std::string commandLine;
  std::vector<std::string> unusableNames;
  const bool readable = JoinCommandLine(argc, argv, &commandLine, &unusableNames);
  CNaviApp app(std::move(commandLine), links);
  if (!readable) app.RefuseCommandLine(std::move(unusableNames));
  links.Attach(app);
  int code = 0;
  if (app.InitInstance()) code = app.Run(application);
  const int exitCode = app.ExitInstance();
  return code != 0 ? code : exitCode;
}

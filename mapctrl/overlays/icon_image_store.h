// The icon image store of the control module: genre icons, traffic
// symbols, point-list pictures and pedestrian attribute pictures, read from
// the "Image" folder of the main program.
//
// This is the control's stand-in until the icon layer is built: it
// remembers which program it looked for and holds no picture.
//
// Threading: GUI thread only.
#pragma once

#include <string>

class CIconImageStore {
 public:
  // Releases the old sets and reads them from the folder of the named
  // program (else the control's own folder). 0.
  int LoadImages(const char* programName) {
    programName_ = programName != nullptr ? programName : "";
    ++loads_;
    return 0;
  }
  // True when the point-list picture set has the id.
  bool HasPointListImage(int) const { return false; }

  const std::string& ProgramName() const { return programName_; }
  int Loads() const { return loads_; }

 private:
  std::string programName_;
  int loads_ = 0;
};

// Reads a skin definition file into a skin object (used by LoadSkin).
#pragma once

#include <string>

#include "app/ui/skin/skin_data.h"
#include "platform/xml/xml_dom.h"

class CSkinLoader {
 public:
  explicit CSkinLoader(CSkinData& skin) : s_(skin) {}
  // Parses the file and fills the object from the document element's
  // children; 0 or the load's result code.
  int Load(const char* file);

 private:
  using Node = plat::xml::Node;
  int ReadTopLevel(const std::string& name, const Node& node);
  int ReadBGImageList(const Node& node);
  void ReadBmpButton(const Node& node);
  void ReadZoomWindow(const Node& node);
  void ReadAccessory(const Node& node);
  void ReadCommunication(const Node& node);
  void ReadToolButton(const Node& node);
  void ReadToolBar(const Node& node);
  void ReadPreview(const Node& node);
  void ReadDodeZezeImage(const Node& node);
  std::string File(const Node& node) const;

  CSkinData& s_;
};

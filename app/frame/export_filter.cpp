/*
 * Builds the filter text of the file dialogs and turns a chosen filter line back into its
 * extension. Both functions test the format bits in one order (csv, qpo, poix, mspoix,
 * memstickpoix), so a new export format must go into both at the same place.
 */
#include "app/frame/export_filter.h"

#include <vector>

#include "app/common/app_ini_values.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

std::string ExportFilterText(unsigned flags, int kind, bool all) {
  std::string out;
  if (kind == 1 && !all) out += "携帯電話向け地図リンク (*.txt)|*.txt|"_sj;
  if ((flags & kExportCsv) != 0 || all) out += "CSV ファイル (ｶﾝﾏ区切り) (*.csv)|*.csv|"_sj;
  if (((flags & kExportQpo) != 0 && kind == 1) || all) out += "QPO ファイル (*.qpo)|*.qpo|"_sj;
  if ((flags & kExportPoix) != 0 || all) out += "POIX ファイル (*.poix;*.poi)|*.poix;*.poi|"_sj;
  if (((flags & kExportMsPoix) != 0 && kind == 1) || all) out += "位置情報 ファイル (*.xml)|*.xml|"_sj;
  if (((flags & kExportMemStickPoix) != 0 && kind == 1) || all) {
    out += "メモリースティック専用 位置情報ファイル (*.xml)|*.xml|"_sj;
    if (all) out += "jpeg ファイル (*.jpg;*.jpeg)|*.jpg;*.jpeg|"_sj;
  }
  // Needs the csv bit even when all is set; the other entries of the full list do not.
  if ((flags & kExportCsv) != 0 && all) out += "ペルマロNAVI ファイル (*.pnv)|*.pnv|"_sj;
  if (!out.empty()) out += "|";
  return out;
}

std::string ExportExtension(unsigned flags, int index, bool routes) {
  if (index == 1) return ".txt";
  std::vector<const char*> list;
  if ((flags & kExportCsv) != 0) list.push_back(".csv");
  if ((flags & kExportQpo) != 0 && !routes) list.push_back(".qpo");
  if ((flags & kExportPoix) != 0) list.push_back(".poix");
  if ((flags & kExportMsPoix) != 0) list.push_back(".xml");
  if ((flags & kExportMemStickPoix) != 0) list.push_back(".xml");
  // For points with csv and poix enabled, the lines are txt, csv, poix: index 3 gives 1 here,
  // which is ".poix".
  const int at = index - 2;
  return at >= 0 && at < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(at)] : std::string();
}

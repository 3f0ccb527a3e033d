// Writes the seed corpus of package_answer_fuzz: answers of every package
// kind as the package server sends them (kind byte, record count byte,
// answer), a skin archive, and CheckEnv digest lines.
//
// Usage: package_fuzz_seeds <target> <folder>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/service/package_service.h"
#include "tests/support/fuzz_seeds.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: package_fuzz_seeds <target> <folder>\n");
    return 2;
  }
  if (std::string(argv[1]) != "package_answer_fuzz") return 0;
  using testservice::PackageService;
  // kind bytes: 0 layers, 1 scales, 2 icons, 3 symbols, 4 skin, 5 program; count byte n gives n - 1.
  const auto seed = [](char kind, char count, const std::string& answer) { return std::string{kind, count} + answer; };
  const std::string skin = PackageService::TarArchive(
      {{"Night/", "", '5'}, {"Night/skin.xml", "<skin/>"}, {"Night/img/back.bmp", "BM"}});
  const std::vector<std::string> seeds = {
      seed(0, 3, PackageService::Answer(PackageService::Record("LayerName.inf", "[LAYER]\r\n") +
                                        PackageService::Record("Layer09.inf", "layer"))),
      seed(1, 2, PackageService::Answer(PackageService::Record("Scale01.inf", "scale"))),
      seed(2, 2, PackageService::Answer(PackageService::Record3("bmp", "mask", "ini"))),
      seed(3, 2, PackageService::Answer(PackageService::Record3("BM", "BM", "[SYMBOL]\r\n"))),
      seed(4, 2, PackageService::Answer(PackageService::Record("Night.tar", skin))),
      seed(4, 2, skin),
      seed(5, 2, PackageService::InstallerAnswer("VORNUPDATE.EXE", "installer")),
      seed(0, 2, PackageService::DigestLine("syslay1", "x") + PackageService::DigestLine("skin5", skin)),
  };
  return pnfuzz::WriteSeeds(argv[2], seeds);
}

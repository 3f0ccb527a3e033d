/*
 * Reads the section table of an ELF file and collects function names from its dynamic symbol
 * tables. The structures are read straight from the file, so class, byte order and entry size are
 * checked before the section table is used. A failed read gives an empty set rather than a partial
 * one.
 */
#include "tests/support/exported_functions.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace pntest {

namespace {

bool ReadAt(std::ifstream& in, std::uint64_t offset, void* out, std::size_t size) {
  in.seekg(static_cast<std::streamoff>(offset));
  return static_cast<bool>(in.read(static_cast<char*>(out), static_cast<std::streamsize>(size)));
}

}  // namespace

std::set<std::string> ExportedFunctions(const std::string& path) {
  std::set<std::string> names;
  std::ifstream in(path, std::ios::binary);
  Elf64_Ehdr head{};
  if (!in || !ReadAt(in, 0, &head, sizeof head) || std::memcmp(head.e_ident, ELFMAG, SELFMAG) != 0 ||
      head.e_ident[EI_CLASS] != ELFCLASS64 || head.e_ident[EI_DATA] != ELFDATA2LSB ||
      head.e_shentsize != sizeof(Elf64_Shdr)) {
    return names;
  }
  std::vector<Elf64_Shdr> sections(head.e_shnum);
  if (!ReadAt(in, head.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr))) return {};
  for (const Elf64_Shdr& table : sections) {
    // For a dynamic symbol table, sh_link is the index of the string table that holds its names.
    if (table.sh_type != SHT_DYNSYM || table.sh_link >= sections.size() || table.sh_entsize != sizeof(Elf64_Sym)) continue;
    const Elf64_Shdr& strings = sections[table.sh_link];
    std::vector<Elf64_Sym> symbols(table.sh_size / sizeof(Elf64_Sym));
    std::string text(strings.sh_size, '\0');
    if (!ReadAt(in, table.sh_offset, symbols.data(), symbols.size() * sizeof(Elf64_Sym)) ||
        !ReadAt(in, strings.sh_offset, text.data(), text.size())) {
      return {};
    }
    for (const Elf64_Sym& s : symbols) {
      const unsigned bind = ELF64_ST_BIND(s.st_info), visibility = ELF64_ST_VISIBILITY(s.st_other);
      // An undefined symbol is an import, not an export.
      if (ELF64_ST_TYPE(s.st_info) != STT_FUNC || s.st_shndx == SHN_UNDEF || s.st_name >= text.size()) continue;
      if ((bind != STB_GLOBAL && bind != STB_WEAK) || (visibility != STV_DEFAULT && visibility != STV_PROTECTED)) continue;
      // The range check above keeps the start inside text, and c_str ends the name even when the
      // table lacks its last zero.
      names.insert(text.c_str() + s.st_name);
    }
  }
  return names;
}

}  // namespace pntest

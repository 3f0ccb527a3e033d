// The seed generators' common end: each seed written to <folder>/seed<N>.
#pragma once

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace pnfuzz {

// Writes one seed; false when the file could not be written.
inline bool WriteSeed(const std::string& folder, int n, std::string_view bytes) {
  std::ofstream out(folder + "/seed" + std::to_string(n), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

// Writes the seeds as seed0, seed1, ...; the generator's exit code (1 when
// a file could not be written).
inline int WriteSeeds(const std::string& folder, const std::vector<std::string>& seeds) {
  int n = 0;
  for (const std::string& seed : seeds) {
    if (!WriteSeed(folder, n++, seed)) return 1;
  }
  return 0;
}

}  // namespace pnfuzz

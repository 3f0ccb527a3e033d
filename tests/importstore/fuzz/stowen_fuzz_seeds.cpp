// Writes seed corpora for the Stowen fuzz targets: an index with two files
// (one with its style line), journals that write, delete and remove, and
// the note of a change in flight.
//
// Usage: stowen_fuzz_seeds <target> <folder>
#include <cstdio>
#include <string>
#include <vector>

#include "importstore/store_journal.h"
#include "importstore/stowen_records.h"
#include "tests/support/fuzz_seeds.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: stowen_fuzz_seeds <target> <folder>\n");
    return 2;
  }
  const std::string target = argv[1];
  std::vector<std::string> seeds;
  const std::string index =
      "TotalNum=3\r\nFile=points*1.csv,2,1700000000,0,0\r\n"
      "00000000000000000000000000000001,533935\r\n00000000000000000000000000000002,533946\r\n"
      "File=route.poix,1,1700000001,1,30\r\n1:255/0/0\r\n00000000000000000000000000000003,523945\r\n";
  if (target == "stowen_index_fuzz") {
    seeds = {index, "TotalNum=0\r\n", "TotalNum=1\nFile=a,1,2,3,4\nxx\n0000000000000000000000000000000A,-12345\n"};
  } else if (target == "stowen_journal_fuzz") {
    using stowen::JournalEntry;
    const std::string data = "record bytes";
    seeds = {
        stowen::EncodeJournal({JournalEntry{'W', -1, index}, JournalEntry{'W', 533935, data}}),
        stowen::EncodeJournal({JournalEntry{'D', 533946, {}}, JournalEntry{'F', 0, "$/5339/00000000000000000000000000000001"}}),
        stowen::EncodeJournal({JournalEntry{'F', 0, "$/../outside"}, JournalEntry{'F', 0, "/tmp"}}),
        stowen::EncodeJournal({}),
        // New contents in temporary files beside their files (the store's
        // fresh folder holds the first one).
        stowen::EncodeJournal({JournalEntry{'R', 533935, ".533935.dat.999999999-1-0123abcd.tmp"},
                               JournalEntry{'R', -1, ".import.idx.999999999-2-0123abcd.tmp"}}),
        stowen::EncodeJournal({JournalEntry{'R', 533935, "../.533935.dat.999999999-1-0123abcd.tmp"}}),
    };
    // The note of a change in flight, read by the same target.
    stowen::PendingChange note = stowen::PendingFor(index);
    note.files = {{533935, 3784}, {533946, -1}};
    note.folders = {"$/5339/00000000000000000000000000000001", "$/5339/00000000000000000000000000000001.new/",
                    "$/../outside"};
    seeds.push_back(stowen::EncodePending(note));
  }
  if (target == "stowen_records_fuzz") {
    // Records of a data file: whole, cut, and with a record of another mesh.
    std::string records;
    for (int i = 0; i < 3; ++i) {
      tagSREGPOINTDATA p{};
      p.lon = 503161560 + i * 10;
      p.lat = 128452320;
      std::snprintf(p.pointId, sizeof p.pointId, "%032X", i + 1);
      std::snprintf(p.origFileName, sizeof p.origFileName, "seed.csv");
      std::snprintf(p.name, sizeof p.name, "point %d", i);
      records.append(reinterpret_cast<const char*>(&p), sizeof p);
    }
    tagSREGPOINTDATA far{};
    far.lon = 487778400;
    far.lat = 124974000;
    std::snprintf(far.pointId, sizeof far.pointId, "%032X", 1);
    seeds = {records, records.substr(0, records.size() - 100),
             records.substr(0, sizeof(tagSREGPOINTDATA)) + std::string(reinterpret_cast<const char*>(&far), sizeof far)};
  }
  return pnfuzz::WriteSeeds(argv[2], seeds);
}

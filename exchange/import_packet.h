// The packets of an import, one at a time: each is checked whole before
// anything of it is stored (its destination one of the station's addresses,
// its sender a friend, its password the friend's, every message read to the
// end), then its messages are stored through the areas' handles, held open
// across packets, with the journal beside the packet (import_journal.h) that
// makes a run stopped at any point resume without losing or doubling a
// message. Dupes are told by their MSGIDs (dupe_history.h), and replies are
// linked once the run's mail is stored (import_replies.h). A packet that fails the check is set aside through the
// caller; one that cannot be read or stored now stays for the next run.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "exchange/import.h"

namespace msgbase {
struct Base;
}

namespace exchange {

// The text of a refusal, logged and said; the caller leaves the work for the next run.
void tellImportRefusal(msgbase::Base& base, const std::string& text);
// Something could not be done now and stays for the next run: counted, logged and said.
void leaveForNextRun(msgbase::Base& base, ImportSummary& summary, const std::string& text);

class PacketImporter {
 public:
  // Sets a refused packet aside: its path, the name it is shown by, the reason.
  using SetAside = std::function<void(const std::string&, const std::string&, const std::string&)>;
  PacketImporter(msgbase::Base& base, const ImportSettings& settings, ImportSummary& summary, SetAside setAside);
  ~PacketImporter();
  PacketImporter(const PacketImporter&) = delete;
  PacketImporter& operator=(const PacketImporter&) = delete;

  // Imports the packet at `path`, removing it once all of it is stored and
  // on the disk; `shownName` names it in what is said and logged.
  void importPacket(const std::string& path, const std::string& shownName);
  // The areas that received mail so far.
  int areasTouched() const;
  // Links the replies among the mail imported so far; called once all of it is stored.
  void finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace exchange

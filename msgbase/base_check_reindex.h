// Which text records that no index record names are messages to index again,
// and the numbers they take.
//
// A text record without an index record is one of two things. A message whose
// index record was never written (a post stopped between its text and its
// index record) or was lost: it is indexed again. Or an older text of a
// message that was replaced: replacing stores the new text at the end of the
// file and points the message's index record at it, leaving the old text
// where it was. Such a text must stay unindexed, or the message would show up
// twice.
//
// Replaced messages are told by two traces of the writer. New messages take
// the next number and their texts go to the end of the file, so the texts of
// messages never replaced lie in the order of their numbers: a message whose
// text lies behind that of a higher-numbered one was replaced, and its first
// text lies between the texts of its neighbours. And every store notes the
// message's number in the journal, so a message named there n times has n - 1
// older texts, all before its present one. Each replaced message claims that
// many unindexed texts: its first one in the gap its neighbours leave, the
// others between that and its present text, each with the addressee its
// journal record names when the journal names it more than once (a text whose
// addressee differs is not one of its stores). The texts left unclaimed are
// indexed again.
//
// A text whose header texts (date, addressee, sender, subject) are those of an
// indexed message is one of that message's texts whatever its place: an
// older one, or a newer one whose store was stopped before the index record
// was pointed at it (the export storing a MSGID into a message). Indexing it
// again would show the message twice, and send it twice.
//
// An indexed-again message takes the place its text's position gives it: right
// after the last message whose first text lies before it, so that messages keep
// the order of their texts and those after it move up.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "msgbase/base_scan.h"

namespace msgbase {

// A message the index keeps, in number order.
struct IndexedText {
  size_t offset = 0;                      // of its present text
  std::vector<std::string> journalNames;  // addressees of its journal records, in their order
  std::string headerTexts;                // of its present text, as UnindexedRecord has them
};

struct Reindexing {
  std::vector<int> keptNumber;  // the new number of each indexed message
  struct Message {
    size_t unindexed;  // which of the unindexed texts
    int number;        // the number it takes
  };
  std::vector<Message> indexedAgain;  // in file order
  int count = 0;                      // messages of the area afterwards
};

// `unindexed` in file order. At most `maxMessages` messages in all: texts that
// would number beyond stay unindexed.
Reindexing planReindexing(const std::vector<IndexedText>& indexed, const std::vector<UnindexedRecord>& unindexed,
                          int maxMessages);

}  // namespace msgbase

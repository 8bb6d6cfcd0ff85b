/*
 * Translates two bit masks into words by walking two constant tables, attributes before status, so
 * the order of the rows is the order of the words shown.
 */
#include "reader/session/flag_words.h"

#include "msgbase/message_index.h"

namespace reader {
namespace {

struct FlagWord {
  uint16_t bit;
  std::string_view word;
};

// Each word carries its own trailing space, so a private and local message gives "Priv " and
// "Local ", which join without a separator.
constexpr FlagWord kAttributeWords[] = {
    {msgbase::kAttrPrivate, "Priv "},
    {msgbase::kAttrCrash, "Crash "},
    {msgbase::kAttrFileAttached, "File "},
    {msgbase::kAttrInTransit, "Trans "},
    {msgbase::kAttrKillSent, "Kill "},
    {msgbase::kAttrLocal, "Local "},
    {msgbase::kAttrHold, "Hold "},
    {msgbase::kAttrFileRequest, "FRq "},
    {msgbase::kAttrReturnReceiptRequest, "RR.Rq. "},
    {msgbase::kAttrIsReturnReceipt, "IsRR. "},
    {msgbase::kAttrAuditRequest, "Audit "},
    {msgbase::kAttrFileUpdateRequest, "UpdRq. "},
};
constexpr FlagWord kStatusWords[] = {
    {msgbase::kStatusDeleted, kDeletedWord},
    {msgbase::kStatusReceived, "Rcvd "},
    {msgbase::kStatusSent, "Sent "},
    {msgbase::kStatusLocked, "Lock "},
};

}  // namespace

// Bits without a row are skipped, and two zero masks give an empty vector. The views point at
// constants, so they outlive the call.
std::vector<std::string_view> messageFlagWords(uint16_t attributes, uint16_t status) {
  std::vector<std::string_view> words;
  for (const FlagWord& flag : kAttributeWords)
    if (attributes & flag.bit) words.push_back(flag.word);
  for (const FlagWord& flag : kStatusWords)
    if (status & flag.bit) words.push_back(flag.word);
  return words;
}

}  // namespace reader

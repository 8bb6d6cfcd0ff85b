/*
 * Turns the 1024-byte record and the 256-byte personal quotes into structs and back, and reads and
 * writes the file built from them. The offset constants are shared by the decoder and encoder of
 * each record, so a moved field changes both sides at once. Loading overlays the file's bytes on
 * an encoded ReaderConfig and then decodes the result, which is how a short file leaves later
 * fields alone. Saving builds the whole file in memory, drops free quotes and hands the bytes to
 * replaceFile in one call.
 */
#include "reader/config/reader_config.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/ascii_case.h"
#include "platform/dos_path.h"
#include "platform/file_replace.h"
#include "platform/le_bytes.h"

namespace reader {
namespace {

using platform::loadI16;
using platform::loadU16;
using platform::storeI16;
using platform::storeU16;

// Record offsets.
constexpr size_t kEditorCommandAt = 0;
constexpr size_t kEditorCommandWidth = 60;
constexpr size_t kQuotePreambleAt = 300;
constexpr size_t kQuoteStringAt = 420;
constexpr size_t kReserved430At = 430;
constexpr size_t kTearlineStyleAt = 431;
constexpr size_t kShowKludgesAt = 432;
constexpr size_t kScreenLengthAt = 433;
constexpr size_t kScreenWidthAt = 435;
constexpr size_t kViewerCommandAt = 437;
constexpr size_t kViewerUseAt = 501;
constexpr size_t kBeepModeAt = 502;
constexpr size_t kInitialUserAt = 503;
constexpr size_t kInitialAreaAt = 504;
constexpr size_t kDirectVideoAt = 506;
constexpr size_t kMouseParkAt = 507;
constexpr size_t kUserList1At = 508;
constexpr size_t kUserList2At = 580;
constexpr size_t kNetmailFlagsAt = 652;
constexpr size_t kAreaChangeModeAt = 654;
constexpr size_t kColoursAt = 655;
constexpr size_t kQuoteKludgesAt = 675;
constexpr size_t kLanguageAt = 676;
constexpr size_t kNewMessageTemplateAt = 677;
constexpr size_t kExportOptionsAt = 751;
constexpr size_t kReserved752At = 752;
constexpr size_t kFormatVersionAt = 1021;
// These tie offsets to sizes at compile time: 1021 + 3 = 1024, 752 + 269 = 1021, 655 + 20 = 675,
// 677 + 74 = 751, 5 x 60 = 300. Changing one of these widths without the offset behind it stops
// the build here.
static_assert(kFormatVersionAt + 3 == kReaderConfigSize);
static_assert(kReserved752At + 269 == kFormatVersionAt);
static_assert(kColoursAt + kColourEntries == kQuoteKludgesAt);
static_assert(kNewMessageTemplateAt + 74 == kExportOptionsAt);
static_assert(kEditorCommandAt + kEditorSlots * kEditorCommandWidth == kQuotePreambleAt);

// PersonalQuote offsets.
constexpr size_t kPersonNameAt = 0;
constexpr size_t kPreambleAt = 36;
constexpr size_t kPersonalQuoteStringAt = 156;
constexpr size_t kAreaListLengthAt = 166;
constexpr size_t kQuoteReservedAt = 167;
constexpr size_t kAreaListAt = 236;
static_assert(kAreaListAt + 2 * kMaxQuoteAreas == kPersonalQuoteSize);
static_assert(kQuoteReservedAt + 69 == kAreaListAt);

// Default colours in the order of `colours` (A B C D E F G H M J I L K N O P Q R S T).
constexpr std::array<uint8_t, kColourEntries> kDefaultColours = {0, 14, 15, 7, 12, 3, 2, 10, 7, 7,
                                                                 0, 4,  14, 7, 0,  1, 0, 10, 7, 3};

// Where each letter A..T sits in `colours`.
constexpr std::array<ColourEntry, kColourEntries> kEntryOfLetter = {
    ColourEntry::A, ColourEntry::B, ColourEntry::C, ColourEntry::D, ColourEntry::E,
    ColourEntry::F, ColourEntry::G, ColourEntry::H, ColourEntry::I, ColourEntry::J,
    ColourEntry::K, ColourEntry::L, ColourEntry::M, ColourEntry::N, ColourEntry::O,
    ColourEntry::P, ColourEntry::Q, ColourEntry::R, ColourEntry::S, ColourEntry::T,
};

// Writes a text field as its text and zeros up to its width, whatever the
// field kept after its terminator: a shorter text that replaced a longer one
// leaves nothing of the old one in the file.
template <size_t N>
void storePadded(const platform::FixedText<N>& field, uint8_t* p) {
  // str() ends at the terminator, so bytes kept behind it never reach the file. The text must be
  // no longer than N, or the unsigned N - text.size() would wrap to a huge count.
  const std::string text = field.str();
  std::memcpy(p, text.data(), text.size());
  std::memset(p + text.size(), 0, N - text.size());
}

}  // namespace

std::optional<ColourEntry> colourEntryForLetter(char letter) {
  int upper = platform::upperAscii(static_cast<unsigned char>(letter));
  if (upper < 'A' || upper > 'T') return std::nullopt;
  // The table is indexed by the alphabet, the enum is valued by file position: 'm' gives index 12,
  // which holds ColourEntry::M, whose value is 8.
  return kEntryOfLetter[size_t(upper - 'A')];
}

bool isBackgroundEntry(ColourEntry entry) {
  switch (entry) {
    case ColourEntry::A:
    case ColourEntry::M:
    case ColourEntry::J:
    case ColourEntry::L:
    case ColourEntry::N:
    case ColourEntry::P:
      return true;
    default:
      return false;
  }
}

// Fields not assigned here keep the zeros of their initialisers: both user lists, the new-message
// template and reserved752. The size is a real 80 x 25, so a configuration that follows the
// terminal needs setFollowTerminal afterwards.
ReaderConfig defaultReaderConfig() {
  ReaderConfig c;
  c.editorCommand[0].assign("edlin <com1: >com1:");
  // Stops before slot 4, whose empty text selects the internal message editor.
  for (size_t slot = 1; slot < kMessageEditorSlot; ++slot) c.editorCommand[slot].assign("Quicked");
  c.quotePreamble.assign("You, %1, on %3 wrote:");
  c.quoteString.assign("%0>");
  c.reserved430 = 1;
  c.tearlineStyle = 1;
  c.showKludges = 1;
  c.screenLength = 25;
  c.screenWidth = 80;
  c.viewerCommand.assign("LIST /W");
  c.viewerUse = 1;
  c.beepMode = -1;
  c.initialUser = 0;
  c.initialArea = -1;
  c.directVideo = 1;
  c.mouseParkPosition = 0;
  c.defaultNetmailFlags = 0x0081;
  c.areaChangeMode = 0;
  c.colours = kDefaultColours;
  c.quoteKludges = 1;
  c.language = 0;
  c.exportOptions = 7;
  c.formatVersion = kFormatVersion;
  return c;
}

// No field is checked or clamped, so every 1024-byte pattern decodes, including an odd language or
// version. A caller that depends on a range has to test it.
ReaderConfig decodeReaderConfig(const ReaderConfigBytes& bytes) {
  const uint8_t* p = bytes.data();
  ReaderConfig c;
  for (size_t slot = 0; slot < kEditorSlots; ++slot)
    c.editorCommand[slot].load(p + kEditorCommandAt + slot * kEditorCommandWidth);
  c.quotePreamble.load(p + kQuotePreambleAt);
  c.quoteString.load(p + kQuoteStringAt);
  c.reserved430 = p[kReserved430At];
  c.tearlineStyle = p[kTearlineStyleAt];
  c.showKludges = p[kShowKludgesAt];
  c.screenLength = loadI16(p + kScreenLengthAt);
  c.screenWidth = loadI16(p + kScreenWidthAt);
  c.viewerCommand.load(p + kViewerCommandAt);
  c.viewerUse = p[kViewerUseAt];
  c.beepMode = int8_t(p[kBeepModeAt]);
  c.initialUser = int8_t(p[kInitialUserAt]);
  c.initialArea = loadI16(p + kInitialAreaAt);
  c.directVideo = p[kDirectVideoAt];
  c.mouseParkPosition = p[kMouseParkAt];
  c.userList1.load(p + kUserList1At);
  c.userList2.load(p + kUserList2At);
  c.defaultNetmailFlags = loadU16(p + kNetmailFlagsAt);
  c.areaChangeMode = p[kAreaChangeModeAt];
  platform::loadBytes(p + kColoursAt, c.colours);
  c.quoteKludges = p[kQuoteKludgesAt];
  c.language = p[kLanguageAt];
  c.newMessageTemplate.load(p + kNewMessageTemplateAt);
  c.exportOptions = p[kExportOptionsAt];
  // Kept so that a load followed by a save writes these 269 bytes back unchanged.
  platform::loadBytes(p + kReserved752At, c.reserved752);
  platform::loadBytes(p + kFormatVersionAt, c.formatVersion);
  return c;
}

// The inverse of decodeReaderConfig except for text: what a field kept behind its terminator comes
// out as zeros. The fields written here cover all 1024 bytes without a gap, so a new one has to
// come out of a reserved range.
ReaderConfigBytes encodeReaderConfig(const ReaderConfig& c) {
  ReaderConfigBytes bytes{};
  uint8_t* p = bytes.data();
  for (size_t slot = 0; slot < kEditorSlots; ++slot)
    storePadded(c.editorCommand[slot], p + kEditorCommandAt + slot * kEditorCommandWidth);
  storePadded(c.quotePreamble, p + kQuotePreambleAt);
  storePadded(c.quoteString, p + kQuoteStringAt);
  p[kReserved430At] = c.reserved430;
  p[kTearlineStyleAt] = c.tearlineStyle;
  p[kShowKludgesAt] = c.showKludges;
  storeI16(p + kScreenLengthAt, c.screenLength);
  storeI16(p + kScreenWidthAt, c.screenWidth);
  storePadded(c.viewerCommand, p + kViewerCommandAt);
  p[kViewerUseAt] = c.viewerUse;
  p[kBeepModeAt] = uint8_t(c.beepMode);
  p[kInitialUserAt] = uint8_t(c.initialUser);
  storeI16(p + kInitialAreaAt, c.initialArea);
  p[kDirectVideoAt] = c.directVideo;
  p[kMouseParkAt] = c.mouseParkPosition;
  storePadded(c.userList1, p + kUserList1At);
  storePadded(c.userList2, p + kUserList2At);
  storeU16(p + kNetmailFlagsAt, c.defaultNetmailFlags);
  p[kAreaChangeModeAt] = c.areaChangeMode;
  platform::storeBytes(p + kColoursAt, c.colours);
  p[kQuoteKludgesAt] = c.quoteKludges;
  p[kLanguageAt] = c.language;
  storePadded(c.newMessageTemplate, p + kNewMessageTemplateAt);
  p[kExportOptionsAt] = c.exportOptions;
  platform::storeBytes(p + kReserved752At, c.reserved752);
  platform::storeBytes(p + kFormatVersionAt, c.formatVersion);
  return bytes;
}

PersonalQuote decodePersonalQuote(const PersonalQuoteBytes& bytes) {
  const uint8_t* p = bytes.data();
  PersonalQuote q;
  q.personName.load(p + kPersonNameAt);
  q.preamble.load(p + kPreambleAt);
  q.quoteString.load(p + kPersonalQuoteStringAt);
  q.areaListLength = p[kAreaListLengthAt];
  // All ten slots are read whatever areaListLength says; encodePersonalQuote writes all ten too,
  // so unused entries survive a round trip.
  for (size_t i = 0; i < kMaxQuoteAreas; ++i) q.areaList[i] = loadI16(p + kAreaListAt + 2 * i);
  return q;
}

PersonalQuoteBytes encodePersonalQuote(const PersonalQuote& q) {
  PersonalQuoteBytes bytes{};
  uint8_t* p = bytes.data();
  storePadded(q.personName, p + kPersonNameAt);
  storePadded(q.preamble, p + kPreambleAt);
  storePadded(q.quoteString, p + kPersonalQuoteStringAt);
  p[kAreaListLengthAt] = q.areaListLength;
  // The reserved bytes between the area count and the list stay zero.
  for (size_t i = 0; i < kMaxQuoteAreas; ++i) storeI16(p + kAreaListAt + 2 * i, q.areaList[i]);
  return bytes;
}

int64_t personalQuoteCount(int64_t fileLength) {
  if (fileLength <= int64_t(kReaderConfigSize)) return 0;
  // Integer division drops a cut record: 1892 bytes give 868 / 256 = 3. The count is not capped,
  // so a file with 203 quotes gives 203 although readPersonalQuotes stops at 200.
  return (fileLength - int64_t(kReaderConfigSize)) / int64_t(kPersonalQuoteSize);
}

bool readReaderConfigRecord(platform::File& file, ReaderConfig& config) {
  if (!file || !file.seek(0)) return false;
  // The current values are laid out as bytes first, so that the file can replace them byte by
  // byte. A 500-byte file replaces offsets 0 to 499; language, at 676, comes back as it was.
  ReaderConfigBytes bytes = encodeReaderConfig(config);
  ReaderConfigBytes arrived{};
  size_t count = file.read(arrived.data(), arrived.size());
  std::copy_n(arrived.begin(), count, bytes.begin());
  config = decodeReaderConfig(bytes);
  return count > 0;
}

std::vector<PersonalQuote> readPersonalQuotes(platform::File& file) {
  std::vector<PersonalQuote> quotes;
  // Seeks on every call, so the same handle can be asked again wherever the last read left it.
  if (!file || !file.seek(int64_t(kReaderConfigSize))) return quotes;
  PersonalQuoteBytes bytes;
  // readExact fails on a record that is cut short, which ends the loop without adding it. The size
  // is tested first, so no 201st record is read.
  while (quotes.size() < kMaxPersonalQuotes && file.readExact(bytes.data(), bytes.size()))
    quotes.push_back(decodePersonalQuote(bytes));
  // A write handle sets the stream's error flag on reading; clear it so the
  // handle stays usable.
  std::clearerr(file.stream());
  return quotes;
}

std::optional<ReaderConfigFile> loadReaderConfigFile(std::string_view dosName) {
  platform::File file = platform::File::open(dosName, platform::FileMode::read);
  if (!file) return std::nullopt;
  ReaderConfigFile contents;
  // The result is not tested: a file that opens but is empty yields a zero-initialised config and
  // no quotes, while nullopt means only that the open failed.
  readReaderConfigRecord(file, contents.config);
  contents.quotes = readPersonalQuotes(file);
  return contents;
}

bool saveReaderConfigFile(const ReaderConfig& config, const std::vector<PersonalQuote>& table,
                          std::string_view dosName) {
  // A copy, so that stamping the version leaves the caller's config as it was.
  ReaderConfig stored = config;
  stored.formatVersion = kFormatVersion;
  std::vector<uint8_t> bytes;
  ReaderConfigBytes record = encodeReaderConfig(stored);
  bytes.insert(bytes.end(), record.begin(), record.end());
  for (const PersonalQuote& quote : table) {
    // Later quotes move up over a dropped one: with the middle of three free, the third is written
    // at 1280 instead of 1536, and its index differs after the next load.
    if (quote.isFree()) continue;
    PersonalQuoteBytes quoteBytes = encodePersonalQuote(quote);
    bytes.insert(bytes.end(), quoteBytes.begin(), quoteBytes.end());
  }
  return platform::replaceFile(dosName, bytes);
}

}  // namespace reader

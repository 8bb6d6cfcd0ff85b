// The reader's own settings file, "Vellumor.Cfg".
//
// The file is one 1024-byte ReaderConfig record followed by zero or more 256-byte
// PersonalQuote records, up to the end of the file. There is no header and no
// count: the number of personal quotes follows from the length. All integers
// are little-endian; text fields are zero-terminated CP437, written padded
// with zeros to their width (nothing a field held after its terminator).
//
// ReaderConfig, offsets from the start of the file:
//     0  5 x 60  editorCommand      slot 4 (offset 240) is the message editor,
//                                   empty for the internal one; 0-3 only kept
//   300  120     quotePreamble      template of the line above quoted text
//   420  10      quoteString        template at the left of each quoted line
//   430  1       reserved430        written as 1, never read
//   431  1       tearlineStyle      0 the reader names itself in the tearline
//   432  1       showKludges
//   433  i16     screenLength       26 or more selects the tall text mode
//   435  i16     screenWidth        0 in both: follow the terminal (below)
//   437  64      viewerCommand      external file viewer, upper case
//   501  1       viewerUse          0 never, 1 when invoked, 2 always
//   502  i8      beepMode           0 never, anything else beeps
//   503  i8      initialUser        -1 none
//   504  i16     initialArea        -1 ask
//   506  1       directVideo
//   507  1       mouseParkPosition  0 centre, 1-4 the corners
//   508  72      userList1
//   580  72      userList2
//   652  u16     defaultNetmailFlags
//   654  1       areaChangeMode     0 ask, 1 next area, 2 never
//   655  20      colours            entries A-T, see ColourEntry
//   675  1       quoteKludges
//   676  1       language           1 Italian, anything else English
//   677  74      newMessageTemplate
//   751  1       exportOptions      bit 0 separator, 1 kludges, 2 status line
//   752  269     reserved752        zero; kept as read
//  1021  3       formatVersion      1, 5, 0; written, never checked
//
// Screen size: the DOS programs always store a real size (80 x 25, or a
// taller mode), never 0. A 0 in a size field means the terminal's own columns
// or rows, at start and at every resize, and 0 in both is how a configuration
// made on this platform (the first run, the installer) is written: the screen
// fills the terminal. A stored size other than 0 is kept as it is.
//
// PersonalQuote, offsets from the start of the record:
//     0  36      personName         empty marks a free record
//    36  120     preamble
//   156  10      quoteString
//   166  1       areaListLength     0 means every area
//   167  69      reserved           always written as zeros
//   236  10 x i16 areaList
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/dos_file.h"
#include "platform/fixed_text.h"

namespace reader {

inline constexpr size_t kReaderConfigSize = 1024;
inline constexpr size_t kPersonalQuoteSize = 256;
// The setup keeps this many personal quotes; records past them are ignored.
inline constexpr size_t kMaxPersonalQuotes = 200;
inline constexpr size_t kMaxQuoteAreas = 10;
inline constexpr std::string_view kReaderConfigName = "Vellumor.Cfg";
inline constexpr std::array<uint8_t, 3> kFormatVersion = {1, 5, 0};
inline constexpr size_t kEditorSlots = 5;
inline constexpr size_t kMessageEditorSlot = 4;
// The value of screenWidth or screenLength that stands for the terminal's size.
inline constexpr int16_t kFollowTerminalSize = 0;

// The twenty colour entries, valued by their place in `colours`. The letters
// are not in that order: M, J, I, L and K lie between H and N.
enum class ColourEntry : uint8_t {
  A = 0,  // background
  B,      // msg. header
  C,      // msgs for you
  D,      // msg. text
  E,      // kludges
  F,      // quoted text
  G,      // deleted text
  H,      // deleted flag
  M,      // message list
  J,      // clock panel
  I,      // clock digits
  L,      // dialog boxes
  K,      // dialogs
  N,      // buttons
  O,      // button text
  P,      // ex-buttons
  Q,      // ex-button txt
  R,      // titles
  S,      // help text
  T,      // requests
};
inline constexpr size_t kColourEntries = 20;

// The entry a setup letter names ("A" to "T", either case).
std::optional<ColourEntry> colourEntryForLetter(char letter);
// Background entries take the colours 0 to 7 only; the others 0 to 15.
bool isBackgroundEntry(ColourEntry entry);

struct ReaderConfig {
  std::array<platform::FixedText<60>, kEditorSlots> editorCommand{};
  platform::FixedText<120> quotePreamble;
  platform::FixedText<10> quoteString;
  uint8_t reserved430 = 0;
  uint8_t tearlineStyle = 0;
  uint8_t showKludges = 0;
  int16_t screenLength = 0;
  int16_t screenWidth = 0;
  platform::FixedText<64> viewerCommand;
  uint8_t viewerUse = 0;
  int8_t beepMode = 0;
  int8_t initialUser = 0;
  int16_t initialArea = 0;
  uint8_t directVideo = 0;
  uint8_t mouseParkPosition = 0;
  platform::FixedText<72> userList1;
  platform::FixedText<72> userList2;
  uint16_t defaultNetmailFlags = 0;
  uint8_t areaChangeMode = 0;
  std::array<uint8_t, kColourEntries> colours{};
  uint8_t quoteKludges = 0;
  uint8_t language = 0;
  platform::FixedText<74> newMessageTemplate;
  uint8_t exportOptions = 0;
  std::array<uint8_t, 269> reserved752{};
  std::array<uint8_t, 3> formatVersion{};

  uint8_t colour(ColourEntry entry) const { return colours[size_t(entry)]; }
  void setColour(ColourEntry entry, uint8_t value) { colours[size_t(entry)] = value; }
  bool italian() const { return language == 1; }
  // The screen fills the terminal and follows its resizes.
  bool followsTerminal() const {
    return screenWidth == kFollowTerminalSize && screenLength == kFollowTerminalSize;
  }
  void setFollowTerminal() { screenWidth = screenLength = kFollowTerminalSize; }

  bool operator==(const ReaderConfig&) const = default;
};

// The record a first run starts from: every default, English, slot 4 empty.
ReaderConfig defaultReaderConfig();

using ReaderConfigBytes = std::array<uint8_t, kReaderConfigSize>;
ReaderConfig decodeReaderConfig(const ReaderConfigBytes& bytes);
ReaderConfigBytes encodeReaderConfig(const ReaderConfig& config);

struct PersonalQuote {
  platform::FixedText<36> personName;
  platform::FixedText<120> preamble;
  platform::FixedText<10> quoteString;
  uint8_t areaListLength = 0;
  std::array<int16_t, kMaxQuoteAreas> areaList{};

  bool isFree() const { return personName.empty(); }
  bool operator==(const PersonalQuote&) const = default;
};

using PersonalQuoteBytes = std::array<uint8_t, kPersonalQuoteSize>;
PersonalQuote decodePersonalQuote(const PersonalQuoteBytes& bytes);
PersonalQuoteBytes encodePersonalQuote(const PersonalQuote& quote);

// How many whole personal-quote records a file of this length holds (a cut
// record at the end does not count).
int64_t personalQuoteCount(int64_t fileLength);

// Reads the record from the start of `file` over `config`: the bytes the file
// has replace the record's, those it lacks keep their values. False when the
// file holds no byte at all.
bool readReaderConfigRecord(platform::File& file, ReaderConfig& config);

// The personal quotes behind the record, read through an open handle from
// offset 1024, whole records only and at most kMaxPersonalQuotes. A handle that
// cannot be read (a fresh write handle, or none) yields none.
std::vector<PersonalQuote> readPersonalQuotes(platform::File& file);

// The whole file, as the setup works on it: the record and its personal
// quotes (free records included as they stand). Nothing when it cannot be opened.
struct ReaderConfigFile {
  ReaderConfig config;
  std::vector<PersonalQuote> quotes;
};
std::optional<ReaderConfigFile> loadReaderConfigFile(std::string_view dosName = kReaderConfigName);

// Writes the file anew: the record with formatVersion 1, 5, 0, then every
// occupied quote in table order (free ones are dropped, so the file never holds
// one). The new contents go to a scratch file beside it that replaces the old
// file only once fully written, so a failed save leaves the old file whole.
bool saveReaderConfigFile(const ReaderConfig& config, const std::vector<PersonalQuote>& table,
                          std::string_view dosName = kReaderConfigName);

}  // namespace reader

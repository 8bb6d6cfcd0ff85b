/*
 * Checks the record and quote layouts byte by byte, then the file functions on real files in a
 * scratch directory. The layout tests use literal offsets instead of the constants of the code
 * under test, so an offset moved in both encoder and decoder still fails. configFile builds whole
 * files from encoded records for the loading and saving tests, which compare lengths, names and
 * raw bytes. The file tests each start in a scratch directory of their own, so none depends on
 * what another wrote.
 */
#include "reader/config/reader_config.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/testing/scratch_dir.h"

namespace reader {
namespace {

using platform::testing::makeHostDir;
using platform::testing::readHostFile;
using platform::testing::ScratchDir;
using platform::testing::writeHostFile;

std::string bytesAt(const ReaderConfigBytes& record, size_t offset, size_t size) {
  // The length is passed explicitly, so zero bytes inside the range are kept instead of ending the
  // string.
  return std::string(reinterpret_cast<const char*>(record.data() + offset), size);
}

TEST(ReaderConfig, DefaultsLieAtTheirOffsets) {
  const ReaderConfigBytes record = encodeReaderConfig(defaultReaderConfig());
  struct Case {
    size_t offset;
    std::string bytes;
  };
  using namespace std::string_literals;
  // The s suffix keeps zeros inside the literals: without it \x81\x00\x00 would shrink to one byte
  // and the two after it would go unchecked.
  const Case cases[] = {
      {0, "edlin <com1: >com1:\0"s},
      {60, "Quicked\0"s},
      {120, "Quicked\0"s},
      {180, "Quicked\0"s},
      {240, "\0"s},
      {300, "You, %1, on %3 wrote:\0"s},
      {420, "%0>\0"s},
      {430, "\x01\x01\x01"s},           // reserved, tearlineStyle, showKludges
      {433, "\x19\x00\x50\x00"s},       // 25 rows, 80 columns
      {437, "LIST /W\0"s},
      {501, "\x01\xFF\x00\xFF\xFF\x01\x00"s},  // viewerUse .. mouseParkPosition
      {508, "\0"s},
      {580, "\0"s},
      {652, "\x81\x00\x00"s},           // netmail flags, areaChangeMode
      {655, "\x00\x0E\x0F\x07\x0C\x03\x02\x0A\x07\x07\x00\x04\x0E\x07\x00\x01\x00\x0A\x07\x03"s},
      {675, "\x01\x00\x00"s},           // quoteKludges, language, empty template
      {751, "\x07"s},
      {752, std::string(269, '\0')},
      {1021, "\x01\x05\x00"s},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bytesAt(record, c.offset, c.bytes.size()), c.bytes) << "offset " << c.offset;
}

// Every text field of the record: where it lies and how wide it is.
struct TextField {
  const char* name;
  size_t offset;
  size_t width;
};
// Every field is at least 10 bytes wide, so the tests below can put a three-letter text and its
// terminator in all of them.
constexpr TextField kRecordTextFields[] = {
    {"editor slot 0", 0, 60},    {"editor slot 1", 60, 60},  {"editor slot 2", 120, 60},
    {"editor slot 3", 180, 60},  {"editor slot 4", 240, 60}, {"quote preamble", 300, 120},
    {"quote string", 420, 10},   {"viewer", 437, 64},        {"user list 1", 508, 72},
    {"user list 2", 580, 72},    {"template", 677, 74},
};

TEST(ReaderConfig, AnyRecordSurvivesDecodeAndEncodeUpToEachTextsTerminator) {
  std::mt19937 random(7);
  ReaderConfigBytes record;
  // The remainder 0 to 254 plus 1 gives 1 to 255, so the only terminators are the ones placed
  // next.
  for (uint8_t& byte : record) byte = uint8_t(random() % 255 + 1);  // no zero anywhere
  for (const TextField& field : kRecordTextFields) record[field.offset + 3] = 0;
  // Only bytes behind a terminator may change. Everything else has to return as it was,
  // reserved752 and the random formatVersion included, which shows that decoding rejects and
  // corrects nothing.
  ReaderConfigBytes expected = record;
  for (const TextField& field : kRecordTextFields)
    std::fill_n(expected.begin() + field.offset + 3, field.width - 3, 0);
  EXPECT_EQ(encodeReaderConfig(decodeReaderConfig(record)), expected);

  record[502] = 0xFF;  // beepMode and initialUser are signed
  record[503] = 0xFE;
  // Low byte first: 0x34, 0x82 is 0x8234, which as a signed 16-bit value is -32204.
  record[504] = 0x34;
  record[505] = 0x82;
  const ReaderConfig config = decodeReaderConfig(record);
  EXPECT_EQ(config.beepMode, -1);
  EXPECT_EQ(config.initialUser, -2);
  EXPECT_EQ(config.initialArea, int16_t(0x8234));
}

// A field whose full width was used, then given a three-letter text, is
// written as those letters and zeros: no byte of the longer text stays.
TEST(ReaderConfig, EveryTextFieldIsWrittenPaddedWithZeros) {
  using namespace std::string_literals;
  const auto expectPadded = [](const uint8_t* written, const TextField& field) {
    const std::string bytes(reinterpret_cast<const char*>(written + field.offset), field.width);
    EXPECT_EQ(bytes, "joe"s + std::string(field.width - 3, '\0')) << field.name;
  };
  // Generic because each FixedText width is a type of its own. The long text comes first so that
  // old letters can lie behind joe and its terminator when the field is encoded.
  const auto longThenShort = [](auto& text) {
    text.assign(std::string(text.bytes.size(), 'e'));
    text.assign("joe");
  };

  ReaderConfig config = defaultReaderConfig();
  for (auto& slot : config.editorCommand) longThenShort(slot);
  longThenShort(config.quotePreamble);
  longThenShort(config.quoteString);
  longThenShort(config.viewerCommand);
  longThenShort(config.userList1);
  longThenShort(config.userList2);
  longThenShort(config.newMessageTemplate);
  const ReaderConfigBytes record = encodeReaderConfig(config);
  for (const TextField& field : kRecordTextFields) expectPadded(record.data(), field);

  PersonalQuoteBytes read{};
  std::fill(read.begin(), read.end(), uint8_t('e'));  // a record with stray bytes everywhere
  // Decoding drops the reserved bytes, so the letters read at 167 to 235 must come out as zeros at
  // the end.
  PersonalQuote quote = decodePersonalQuote(read);
  longThenShort(quote.personName);
  longThenShort(quote.preamble);
  longThenShort(quote.quoteString);
  const PersonalQuoteBytes written = encodePersonalQuote(quote);
  for (const TextField& field : {TextField{"person", 0, 36}, TextField{"preamble", 36, 120},
                                 TextField{"quote string", 156, 10}})
    expectPadded(written.data(), field);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(written.data() + 167), 69),
            std::string(69, '\0'))
      << "reserved";
}

TEST(ReaderConfig, ColourLettersFindTheirEntries) {
  ReaderConfigBytes record{};
  // Each colour byte holds its own position, so colour() returning i proves that the letter found
  // slot i.
  for (size_t i = 0; i < kColourEntries; ++i) record[655 + i] = uint8_t(i);
  const ReaderConfig config = decodeReaderConfig(record);
  const std::string lettersInFileOrder = "ABCDEFGHMJILKNOPQRST";
  for (size_t i = 0; i < lettersInFileOrder.size(); ++i) {
    auto entry = colourEntryForLetter(char(std::tolower(lettersInFileOrder[i])));
    ASSERT_TRUE(entry);
    EXPECT_EQ(config.colour(*entry), i) << lettersInFileOrder[i];
    EXPECT_EQ(isBackgroundEntry(*entry), std::string("AMJLNP").find(lettersInFileOrder[i]) !=
                                             std::string::npos);
  }
  // The neighbours of the valid range: U follows T and @ comes just before A.
  EXPECT_FALSE(colourEntryForLetter('U'));
  EXPECT_FALSE(colourEntryForLetter('@'));
}

TEST(PersonalQuote, FieldsLieAtTheirOffsets) {
  PersonalQuote quote;
  quote.personName.assign("John Doe");
  quote.preamble.assign("Hi %2!");
  quote.quoteString.assign("%0>");
  quote.areaListLength = 2;
  quote.areaList[0] = 3;
  quote.areaList[1] = -1;
  const PersonalQuoteBytes bytes = encodePersonalQuote(quote);
  const auto at = [&](size_t offset, size_t size) {
    return std::string(reinterpret_cast<const char*>(bytes.data() + offset), size);
  };
  using namespace std::string_literals;
  EXPECT_EQ(at(0, 9), "John Doe\0"s);
  EXPECT_EQ(at(36, 7), "Hi %2!\0"s);
  EXPECT_EQ(at(156, 4), "%0>\0"s);
  EXPECT_EQ(bytes[166], 2);
  // 3 is 03 00, -1 is FF FF, and the third slot, never set, is 00 00.
  EXPECT_EQ(at(236, 6), "\x03\x00\xFF\xFF\x00\x00"s);
  EXPECT_EQ(decodePersonalQuote(bytes), quote);
}

// A configuration file of the record and `quotes` personal quotes named "Q0", "Q1", ...,
// plus `tail` stray bytes.
std::string configFile(const ReaderConfig& config, int quotes, size_t tail = 0) {
  ReaderConfigBytes record = encodeReaderConfig(config);
  std::string file(reinterpret_cast<const char*>(record.data()), record.size());
  for (int i = 0; i < quotes; ++i) {
    PersonalQuote quote;
    quote.personName.assign("Q" + std::to_string(i));
    PersonalQuoteBytes bytes = encodePersonalQuote(quote);
    file.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  // The tail is shorter than a record in the tests, so it plays a quote that was cut off.
  return file + std::string(tail, 'x');
}

TEST(ReaderConfigFile, PersonalQuotesFollowFromTheLength) {
  ScratchDir scratch;
  struct Case {
    int quotes;
    size_t tail;
    size_t expected;
  };
  // The two limits differ: 100 stray bytes make no record, and 203 records are cut to 200 on
  // reading.
  const Case cases[] = {{0, 0, 0}, {3, 0, 3}, {3, 100, 3}, {200, 0, 200}, {203, 0, 200}};
  for (const Case& c : cases) {
    writeHostFile("vellumor.cfg", configFile(defaultReaderConfig(), c.quotes, c.tail));
    const int64_t length = int64_t(readHostFile("vellumor.cfg").size());
    // Compared with quotes, not expected: the count from the length has no cap, so 203 stays 203.
    EXPECT_EQ(personalQuoteCount(length), c.quotes) << c.quotes << "+" << c.tail;

    platform::File kept = platform::File::open(kReaderConfigName, platform::FileMode::read);
    ReaderConfig config;
    ASSERT_TRUE(readReaderConfigRecord(kept, config));
    EXPECT_EQ(config, defaultReaderConfig());
    std::vector<PersonalQuote> quotes = readPersonalQuotes(kept);
    ASSERT_EQ(quotes.size(), c.expected) << c.quotes << "+" << c.tail;
    if (!quotes.empty()) {
      // The last one kept is Q199 in the 203 case, so it is the records at the end that are left
      // out.
      EXPECT_EQ(quotes.back().personName.str(), "Q" + std::to_string(c.expected - 1));
    }
    // The kept handle serves every later lookup.
    EXPECT_EQ(readPersonalQuotes(kept).size(), c.expected);
  }
  EXPECT_EQ(personalQuoteCount(0), 0);
}

TEST(ReaderConfigFile, ShortFileKeepsTheRestOfTheRecord) {
  ScratchDir scratch;
  ReaderConfig stored = defaultReaderConfig();
  stored.language = 1;
  // viewerCommand runs from 437 to 500, so only its last byte is lacking; viewerUse at 501 is the
  // first field lacking entirely.
  std::string file = configFile(stored, 0).substr(0, 500);  // ends inside viewerCommand's tail
  writeHostFile("Vellumor.Cfg", file);

  platform::File kept = platform::File::open(kReaderConfigName, platform::FileMode::read);
  ReaderConfig config;  // all zero, as at program start
  // 9 is neither the stored 1 nor a default 0, so finding it afterwards proves the byte was left
  // alone.
  config.language = 9;
  ASSERT_TRUE(readReaderConfigRecord(kept, config));
  EXPECT_EQ(config.screenWidth, 80);
  EXPECT_EQ(config.viewerCommand.str(), "LIST /W");
  // Zero from the initialiser; the default would be 1, so a short file is not filled up with
  // defaults.
  EXPECT_EQ(config.viewerUse, 0);
  EXPECT_EQ(config.language, 9);
  EXPECT_TRUE(readPersonalQuotes(kept).empty());

  writeHostFile("Vellumor.Cfg", "");
  kept = platform::File::open(kReaderConfigName, platform::FileMode::read);
  EXPECT_FALSE(readReaderConfigRecord(kept, config));
  EXPECT_EQ(config.language, 9);
}

TEST(ReaderConfigFile, SaveWritesOccupiedQuotesInTableOrder) {
  ScratchDir scratch;
  writeHostFile("VELLUMOR.CFG", configFile(defaultReaderConfig(), 3));
  std::optional<ReaderConfigFile> loaded = loadReaderConfigFile();
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->quotes.size(), 3u);

  // Shows that saving stamps 1, 5, 0 over whatever the config carries.
  loaded->config.formatVersion = {9, 9, 9};
  loaded->config.beepMode = 0;
  loaded->quotes[1].personName.clear();  // removed from the middle
  // The added quotes have an empty name and count as free, so the 200-entry table still writes two
  // records.
  loaded->quotes.resize(kMaxPersonalQuotes);
  ASSERT_TRUE(saveReaderConfigFile(loaded->config, loaded->quotes));

  const std::string saved = readHostFile("VELLUMOR.CFG");  // the existing spelling is kept
  ASSERT_EQ(saved.size(), 1024u + 2 * 256u);
  EXPECT_EQ(saved.substr(1021, 3), std::string("\x01\x05\x00", 3));
  EXPECT_EQ(saved[502], 0);
  EXPECT_EQ(saved.substr(1024, 3), std::string("Q0\0", 3));
  // Q2 has moved up to 1024 + 256 = 1280, the place Q1 had.
  EXPECT_EQ(saved.substr(1280, 3), std::string("Q2\0", 3));
  EXPECT_FALSE(platform::fileExists("Vellumor.$$$"));
}

TEST(ReaderConfigFile, FailedSaveLeavesTheFileAlone) {
  ScratchDir scratch;
  const std::string before = configFile(defaultReaderConfig(), 2);
  writeHostFile("Vellumor.Cfg", before);
  makeHostDir("Vellumor.$$$");  // the scratch file cannot be made
  // A save with the empty table would shorten the file to 1024 bytes, so the comparison below
  // would notice any change.
  EXPECT_FALSE(saveReaderConfigFile(defaultReaderConfig(), {}));
  EXPECT_EQ(readHostFile("Vellumor.Cfg"), before);

  EXPECT_FALSE(loadReaderConfigFile("missing.cfg"));
}

}  // namespace
}  // namespace reader

/*
 * Checks the search key of a name and then the lookup itself on real files in a scratch directory.
 * A helper lays out records as the list stores them, and one table runs names through a list of
 * five records, an empty file and a missing one, comparing both the result and the address.
 */
#include "reader/compose/user_list.h"

#include <gtest/gtest.h>

#include "platform/testing/scratch_dir.h"

namespace reader {
namespace {

// A record as the list holds it: name and address in 60 characters, CR LF.
std::string record(const std::string& name, const std::string& address) {
  // Name and address together must fit in 60 characters: the difference is unsigned, so a longer
  // pair would wrap to a huge count and the string constructor would throw.
  std::string text = name + std::string(60 - name.size() - address.size(), ' ') + address;
  return text + "\r\n";
}

TEST(UserList, KeyOfAName) {
  EXPECT_EQ(userListKey("Alpha Beta"), "Beta, Alpha");
  EXPECT_EQ(userListKey("Alpha Beta Gamma"), "Gamma, Alpha Beta");
  EXPECT_EQ(userListKey("Sysop"), ", Sysop");
  EXPECT_EQ(userListKey(" Alpha Beta "), "Beta, Alpha");
}

TEST(UserList, BinarySearchOverTheRecords) {
  platform::testing::ScratchDir dir;
  // The records have to be in byte order. The search starts at "Rossi, Alphonse" in the middle:
  // "Bianchi, Luca" is met on the second read, "Zeta, Zorro" on the third.
  const std::string list = record("Bianchi, Luca", "2:332/101") + record("Gamma, Alpha Beta", "2:332/5.1") +
                           record("Rossi, Alphonse", "1:2/3") + record("Verdi, Anna", "2:332/102") +
                           record("Zeta, Zorro", "3:4/5");
  // The ten loose bytes make 320 in all, and 320 / 62 is still 5, so they are not searched as a
  // sixth record.
  platform::testing::writeHostFile("FIDOUSER.LST", list + "cut record");
  platform::testing::writeHostFile("EMPTY.LST", "");
  struct Case {
    const char* name;
    const char* file;
    UserListLookup result;
    const char* address;
  } cases[] = {
      {"Luca Bianchi", "fidouser.lst", UserListLookup::found, "2:332/101"},  // the first record
      {"Zorro Zeta", "FIDOUSER.LST", UserListLookup::found, "3:4/5"},        // the last
      {"Alpha Beta Gamma", "FIDOUSER.LST", UserListLookup::found, "2:332/5.1"},
      {"Alph Rossi", "FIDOUSER.LST", UserListLookup::found, "1:2/3"},  // a key matches the start
      {"anna verdi", "FIDOUSER.LST", UserListLookup::notFound, ""},     // letter case counts
      {"Mario Rossi", "FIDOUSER.LST", UserListLookup::notFound, ""},
      {"Sysop", "FIDOUSER.LST", UserListLookup::notFound, ""},
      {"Luca Bianchi", "EMPTY.LST", UserListLookup::notFound, ""},
      {"Luca Bianchi", "MISSING.LST", UserListLookup::cannotOpen, ""},
  };
  for (const Case& c : cases) {
    // The old text shows that the address is emptied on each failure too, even when the file
    // cannot be opened.
    std::string address = "left over";
    EXPECT_EQ(lookupUserList(c.name, c.file, address), c.result) << c.name << " in " << c.file;
    EXPECT_EQ(address, c.address) << c.name << " in " << c.file;
  }
}

}  // namespace
}  // namespace reader

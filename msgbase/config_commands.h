// The operations that change the node configuration, one per process run:
// each checks its arguments (a refusal ends the program before anything is
// changed), changes the in-memory record and saves it with saveNodeConfig,
// which prints "Writing NodeInfo.Cfg...". So a series of commands builds the
// configuration step by step, each starting from the file the last one left.
//
// Refusals: exit code 2 for directories, file and program names, parameters,
// AKA numbers and log-file paths; the "fatal" ones go through fatalError
// (exit code 1).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "msgbase/node_config.h"
#include "platform/fixed_text.h"

namespace msgbase {

struct Base;

using DirectoryField = platform::FixedText<64>;

// The refusals of a directory argument: more than 63 characters, or a "?" or
// "*" in it; both exit code 2.
void checkDirectory(std::string_view directory);

// Stores a directory argument in a field the DOS way: upper case, slashes
// turned into backslashes, ending in a backslash. A directory that does not
// exist is only warned about on the error output (a bare drive such as "C:"
// counts as existing); the value is stored all the same.
void setDirectory(Base& base, std::string_view directory, DirectoryField& field);

// Stores a file name in upper case (at most 63 characters, exit code 2
// otherwise); warns on standard output when no such file exists.
void setFileName(Base& base, std::string_view name, DirectoryField& field);

// akas[index] (index 0 to 9) <- address and domain (at most 19 characters).
void setAka(Base& base, int64_t index, const NetAddress& address, std::string_view domain);
// users[index] (index 0 to 7) <- name (at most 34 characters); "NULL" empties the slot.
void setUser(Base& base, int64_t index, std::string_view name);
void setFakeNet(Base& base, int16_t net);

void setInboundDir(Base& base, std::string_view directory);
void setOutboundDir(Base& base, std::string_view directory);
void setPackerDir(Base& base, std::string_view directory);
void setTempDir(Base& base, std::string_view directory);
// Names a new base directory, reminding that the files must be moved there.
void moveBase(Base& base, std::string_view directory);

// The attach directory and the mailer convention, by the first letter of the
// mailer word (B or T Binkley/TrapDoor, D or F FrontDoor/D'Bridge, P Vyn!) and
// of the optional packing word (D dynamic, P static). Without a mailer word
// only the directory changes.
void setAttaches(Base& base, std::string_view directory, std::optional<std::string_view> mailer,
                 std::optional<std::string_view> packing);

// The packer and the second program: a name with ".EXE" or ".COM" of at most
// 12 characters, stored upper case, and parameters of at most 39.
void setPacker(Base& base, std::string_view program, std::string_view parameters);
void setAuxProgram(Base& base, std::string_view program, std::string_view parameters);

void setTearline(Base& base, std::string_view text);
void setGhostwriter(Base& base, std::string_view name);
void setLogFile(Base& base, std::string_view path);
void setLogLevel(Base& base, int8_t level);
void setLogStyle(Base& base, uint8_t style);
// "NULL" (any case) empties the return-receipt file; any other name goes
// through setFileName.
void setReceiptFile(Base& base, std::string_view name);
// Defines the UUCP gateway; the ghostwriter is then no longer used for
// Internet mail.
void setUucpGateway(Base& base, const GatewayAddress& outbound, const GatewayAddress& inbound);

// The removeFlags switches.
void setMsgid4d(Base& base, bool fourDimensions);
void setReplyKludge(Base& base, bool put);
void setRemove4dInfo(Base& base, bool remove);
// Robot requests when the fifth character of the word is "R" (any case),
// robot answers otherwise.
void setRemoveRobotMail(Base& base, std::string_view word, bool remove);

}  // namespace msgbase

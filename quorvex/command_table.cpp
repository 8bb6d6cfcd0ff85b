
#include "quorvex/command.h"
#include "platform/ascii_case.h"
#include "platform/format.h"
#include "platform/program_exit.h"

namespace quorvex {

std::vector<Command> commandTable() {
  std::vector<Command> all;
  for (auto group : {configurationCommands(), tableCommands()})
    for (Command command : group) {
      command.changesTables = true;
      all.push_back(command);
    }
  for (auto group : {messageCommands(), linkCommands(), exchangeCommands(), pointCommands(), nodelistCommands(), maintenanceCommands(),
                     checkCommands(), programCommands()})
    all.insert(all.end(), group.begin(), group.end());
  return all;
}

const Command* findCommand(std::string_view word) {
  static const std::vector<Command> table = commandTable();
  for (const Command& command : table)
    if (platform::equalIgnoringAsciiCase(word, command.word))
      return &command;
  return nullptr;
}

void usageError(const Command& command) {
  throw platform::ProgramExit(1, platform::format("usage: quorvex %s %s\n", command.word, command.synopsis));
}

int runCommandLine(msgbase::Base& base, const Arguments& words) {
  if (words.empty())
    throw platform::ProgramExit(1, "usage: quorvex COMMAND [ARGUMENTS]; \"quorvex manual\" lists the commands\n");
  const Command* command = findCommand(words[0]);
  if (!command)
    throw platform::ProgramExit(
        1, platform::format("quorvex: unknown command \"%s\"; \"quorvex manual\" lists the commands\n",
                            words[0].c_str()));
  Arguments arguments(words.begin() + 1, words.end());
  int count = int(arguments.size());
  if (count < command->minArguments || (command->maxArguments >= 0 && count > command->maxArguments))
    usageError(*command);
  // A command on an existing base writes to its log, fatal errors included;
  // "set" has no base (and no log settings) before it runs.
  msgbase::BaseLock tablesLock;
  if (command->opensBase) {
    msgbase::openBase(base, msgbase::kWholeBase);
    if (command->changesTables) {
      // The tables are read again under the lock, so the command changes what
      // is there now. A lock file that cannot be made (a base on a read-only
      // disk, listed) is no reason to refuse: a write would fail on its own.
      msgbase::Result<msgbase::BaseLock> lock = msgbase::lockTables(base);
      if (!lock && lock.status() == msgbase::Status::busy) msgbase::exitOnRefusal(base, lock.refusal());
      if (lock) tablesLock = std::move(lock).value();
      msgbase::openBase(base, msgbase::kWholeBase);
    }
    msgbase::openLog(base);
  }
  int code = command->run(base, arguments);
  if (command->opensBase) {
    msgbase::closeAreaTable(base);
    msgbase::closeLog(base);
  }
  return code;
}

}  // namespace quorvex

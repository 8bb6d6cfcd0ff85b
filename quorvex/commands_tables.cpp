#include "quorvex/command.h"

namespace quorvex {

std::span<const Command> tableCommands() { return {}; }

}  // namespace quorvex

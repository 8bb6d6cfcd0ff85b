#include "quorvex/command.h"

namespace quorvex {

std::span<const Command> configurationCommands() { return {}; }

}  // namespace quorvex

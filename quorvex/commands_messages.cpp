#include "quorvex/command.h"

namespace quorvex {

std::span<const Command> messageCommands() { return {}; }

}  // namespace quorvex

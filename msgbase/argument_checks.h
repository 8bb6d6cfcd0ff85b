// Checks that the configuration operations apply to their arguments before
// they change anything.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace msgbase {

// The text with its ASCII letters in upper case, as the configuration stores
// directory, file and program names and tags.
std::string upperCase(std::string_view text);

// Refuses a text longer than the field it goes to holds: ends the program with
// exit code 2 and "\"TEXT\" is too long to be WHAT (at most N characters)".
// A longer text would otherwise overrun the next field of the record.
void requireFits(std::string_view text, size_t maxLength, const char* what);

// Refuses a program name of more than 12 characters ("Name too long to be an
// executable program...") or parameters of more than 39 ("Too many
// parameters"), with exit code 2: the fields of a program and its parameters.
void requireProgramFits(std::string_view program, std::string_view parameters);

}  // namespace msgbase

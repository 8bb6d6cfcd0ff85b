/*
 * Keeps the header form's fixed tables as compile-time constants and hands them out as spans, so a
 * caller neither copies nor frees them. The flag and button tables serve both languages, while the
 * help text has one table for each, chosen by the caller's argument.
 */
#include "reader/compose/header_form_texts.h"

#include "msgbase/message_index.h"

namespace reader {
namespace {

using namespace std::string_view_literals;

// The key is the one capital in its label and not always the first letter: "filE attach" answers
// to E. A reworded label has to keep that capital.
constexpr std::array<FormFlag, 10> kFlags = {{
    {'P', msgbase::kAttrPrivate, 14, 1, "Private            :"},
    {'C', msgbase::kAttrCrash, 14, 30, "Crash              :"},
    {'H', msgbase::kAttrHold, 16, 1, "Hold               :"},
    {'K', msgbase::kAttrKillSent, 16, 30, "Kill sent          :"},
    {'E', msgbase::kAttrFileAttached, 18, 1, "filE attach        :"},
    {'Q', msgbase::kAttrFileRequest, 18, 30, "file reQuest       :"},
    {'U', msgbase::kAttrFileUpdateRequest, 20, 1, "file Update request:"},
    {'R', msgbase::kAttrReturnReceiptRequest, 20, 30, "Return receipt rq. :"},
    {'I', msgbase::kAttrAuditRequest, 22, 1, "audIt request      :"},
    {'N', msgbase::kAttrIsReturnReceipt, 22, 30, "is returN receipt  :"},
}};

// Eleven lines, as in the Italian table, each of at most 20 characters: from column 60 the longest
// ends at column 79.
constexpr std::array kHelpEnglish = {
    "Click on button"sv,      "corresponding to the"sv, "field you want to"sv, "change, or press the"sv,
    "capital letter."sv,      "Press Enter or click"sv, "on the OK button to"sv, "post the message."sv,
    "Press [?] or click"sv,   "on HELP to have some"sv, "help screens"sv,
};

constexpr std::array kHelpItalian = {
    "Clicca sul bottone"sv,   "corrispondente al"sv,    "campo da variare, o"sv, "premi la lettera in"sv,
    "maiuscolo."sv,           "Premi Enter o clic-"sv,  "ca su OK per spedi-"sv, "re il messaggio."sv,
    "[?] o click su AIUT"sv,  "per avere le scher-"sv,  "mate di help."sv,
};

}  // namespace

// Six-character texts seven columns apart leave one blank between buttons.
constexpr FormButton kButtons[] = {
    {60, texts::kFormAbortButton, 'X'},
    {67, texts::kFormOkButton, '\r'},
    {74, texts::kFormHelpButton, '?'},
};

std::span<const FormFlag> formFlags() { return kFlags; }

std::span<const FormButton> formButtons() { return kButtons; }

std::span<const std::string_view> formHelpLines(bool italian) {
  if (italian) return kHelpItalian;
  return kHelpEnglish;
}

}  // namespace reader

#include "reader/toolkit/edit_line.h"

#include <algorithm>
#include <string_view>

#include "platform/keys.h"
#include "reader/toolkit/alias.h"
#include "reader/toolkit/backdrop.h"
#include "platform/ascii_case.h"
#include "reader/toolkit/toolkit_texts.h"

namespace reader {
namespace {

// Codes the input line acts on; extended keys are mapped to them first.
constexpr int kAliasKey = 1;   // F9, Ctrl-A
constexpr int kRightKey = 4;   // Right, Ctrl-D
constexpr int kDeleteKey = 7;  // Del, Ctrl-G
constexpr int kLeftKey = 19;   // Left, Ctrl-S
constexpr int kClearKey = 25;  // Ctrl-Y
constexpr int kRefused = 0;
constexpr int kResized = -1;  // not a key: the screen below was drawn anew at a new size

constexpr char kLightShade = '\xB0';
constexpr int kHintWidth = 79;

int mapExtendedKey(int scan) {
  switch (scan) {
    case platform::keys::scan::f9: return kAliasKey;
    case platform::keys::scan::left: return kLeftKey;
    case platform::keys::scan::right: return kRightKey;
    case platform::keys::scan::del: return kDeleteKey;
    default: return kRefused;
  }
}

bool startsWord(const std::string& text) {
  if (text.empty()) return true;
  return std::string_view(" ,.;_").find(text.back()) != std::string_view::npos;
}

// With "ab " and the cursor after the "a", a typed x goes in as X, since the text ends in a blank:
// "aXb ".
int applyCaseMode(int code, CaseMode mode, const std::string& text) {
  if (mode == CaseMode::upper) return platform::upperAscii(code);
  if (mode == CaseMode::wordCapitals && startsWord(text)) return platform::upperAscii(code);
  return code;
}

class InputLine {
 public:
  InputLine(ScreenContext& ctx, int column, int row, int maxLength, std::string_view initial)
      : ctx_(ctx), column_(column), row_(row), maxLength_(maxLength),
        text_(initial.substr(0, size_t(maxLength))), cursor_(int(text_.size())),
        boxOffset_(dialogColumnOffset(ctx)), sizeWatch_(ctx) {}

  void draw() {
    cursorHidden(ctx_);
    writeGlyphs(ctx_, column_, row_, text_);
    writeGlyphs(ctx_, column_ + length(), row_, std::string(size_t(maxLength_ - length()), kLightShade));
    ctx_.console.gotoXY(column_ + cursor_, row_);
    cursorBlock(ctx_);
  }

  // The field showing `shown`, blanks after it.
  void finish(std::string_view shown) {
    // After Esc the caller's text may be longer than the field: "abcdef" in 4 columns shows
    // "abcd", and the count of blanks stays at 0.
    shown = shown.substr(0, size_t(maxLength_));
    writeGlyphs(ctx_, column_, row_, shown);
    writeBlanks(ctx_, column_ + int(shown.size()), row_, maxLength_ - int(shown.size()));
  }

  // Waits for a key, keeping the clock current each time the second changes;
  // kResized when the screen changed size meanwhile.
  int nextCode() {
    while (!ctx_.console.keyWaiting()) {
      if (sizeWatch_.changed()) {
        followNewSize();
        return kResized;
      }
      const int second = ctx_.console.timeOfDay().seconds;
      if (second != shownSecond_) {
        showClock(ctx_);
        shownSecond_ = second;
      }
    }
    int code = ctx_.console.readKey();
    if (code == 0) code = mapExtendedKey(ctx_.console.readKey());
    return code;
  }

  // Acts on one code; false when it was refused.
  bool act(int code, bool aliasAllowed) {
    switch (code) {
      case kLeftKey:
        if (cursor_ == 0) return false;
        --cursor_;
        return true;
      case kRightKey:
        if (cursor_ == length()) return false;
        ++cursor_;
        return true;
      case platform::keys::backspace:
        return deleteBeforeCursor();
      case kDeleteKey:
        // Nothing is under the cursor at the end, so Del works as backspace there; on an empty
        // text that is refused too.
        if (cursor_ == length()) return deleteBeforeCursor();
        text_.erase(size_t(cursor_), 1);
        return true;
      case kClearKey:
      case platform::keys::ctrlBackspace:
        text_.clear();
        cursor_ = 0;
        return true;
      case kAliasKey:
        return aliasAllowed && expandAlias();
      default:
        // A full field refuses a character even with the cursor inside the text, as typing inserts
        // and does not overwrite.
        if (code < 32 || code == kRefused || length() >= maxLength_) return false;
        text_.insert(size_t(cursor_), 1, char(code));
        ++cursor_;
        return true;
    }
  }

  const std::string& text() const { return text_; }

 private:
  // The screen below and the boxes over it were drawn anew: a line in a box or
  // a form moves with their centring, one over a bare screen stays put. The
  // text and the cursor in it stay as they are.
  void followNewSize() {
    const int offset = dialogColumnOffset(ctx_);
    if (drawnOverBackdrop(ctx_)) column_ += offset - boxOffset_;
    boxOffset_ = offset;
    shownSecond_ = -1;
  }

  int length() const { return int(text_.size()); }

  bool deleteBeforeCursor() {
    if (cursor_ == 0) return false;
    text_.erase(size_t(--cursor_), 1);
    return true;
  }

  // Looks up the whole text, wherever the cursor is. The expansion is cut to the field: 6 columns
  // keep "Bartho" of "Bartholomew Longname", with the cursor after it. A failed lookup changes
  // nothing.
  bool expandAlias() {
    std::string expansion;
    if (lookupAlias(text_, kAliasFileName, expansion) != AliasLookup::found) return false;
    text_ = expansion.substr(0, size_t(maxLength_));
    cursor_ = length();
    return true;
  }

  ScreenContext& ctx_;
  int column_;
  int row_;
  int maxLength_;
  std::string text_;
  int cursor_;
  int boxOffset_;  // the boxes' centring when the line was placed
  int shownSecond_ = -1;
  ModalSizeWatch sizeWatch_;
};

void drawAliasHint(ScreenContext& ctx) {
  std::string hint(pick(ctx, texts::kAliasHint));
  hint.resize(kHintWidth, ' ');
  writeGlyphs(ctx, 1, ctx.console.screenLength(), hint);
}

}  // namespace

int editLine(ScreenContext& ctx, int column, int row, int maxLength, std::string& text,
             CaseMode mode, bool aliasAllowed) {
  maxLength = std::clamp(maxLength, 1, kMaxLineLength);
  if (aliasAllowed) drawAliasHint(ctx);

  InputLine line(ctx, column, row, maxLength, text);
  int result = 0;
  for (;;) {
    line.draw();
    const int key = line.nextCode();
    if (key == kResized) {
      if (aliasAllowed) drawAliasHint(ctx);
      continue;
    }
    const int code = applyCaseMode(key, mode, line.text());
    if (code == platform::keys::enter) {
      text = line.text();
      line.finish(text);
      result = 0;
      break;
    }
    if (code == platform::keys::escape) {
      line.finish(text);
      result = -1;
      break;
    }
    if (!line.act(code, aliasAllowed)) beep(ctx);
  }

  if (aliasAllowed) {
    const int x = ctx.console.whereX();
    const int y = ctx.console.whereY();
    writeBlanks(ctx, 1, ctx.console.screenLength(), kHintWidth);
    ctx.console.gotoXY(x, y);
  }
  return result;
}

}  // namespace reader

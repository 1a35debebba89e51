#include "dialogs/entry.h"

#include <optional>
#include <string>

#include "console/console.h"
#include "dialogs/messages.h"

namespace mis {

namespace {

// Asks for a text field until the answer fits; too long is refused, never cut.
template <size_t N>
void enterText(Console& console, std::string_view question, char (&field)[N]) {
  for (;;) {
    console.printLine(question);
    Answer text = console.readRecordText();
    if (text && text.text.size() <= N - 1) {
      setField(field, text.text);
      return;
    }
    console.printLine(text ? kInputError : answerError(text.error));
    console.lineDiscard();
  }
}

// Asks for a number in [low, high] until one comes.
int32_t enterNumber(Console& console, std::string_view question, int32_t low, int32_t high) {
  for (;;) {
    console.lineDiscard();
    console.printLine(question);
    std::optional<int32_t> answer = console.readNumber();
    if (answer && *answer >= low && *answer <= high) return *answer;
    console.printLine(kInputError);
  }
}

}  // namespace

void enterRecord(Console& console, Data& record) {
  enterText(console, "Number:", record.sStuNum);
  enterText(console, "Name:", record.sStuName);
  record.bGender = enterNumber(console, "Gender (1 for male, 0 for female):", 0, 1) == 1;
  record.siCScore =
      static_cast<int16_t>(enterNumber(console, "Score:", kLowestScore, kHighestScore));
}

}  // namespace mis

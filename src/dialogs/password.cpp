/*
 * Sets and checks a password through the console's secret reads. Each prompt comes after a
 * lineDiscard, and typed answers are wiped before either function returns. The caller's password
 * changes only once two entries agree.
 */
#include "dialogs/password.h"

#include "console/console.h"
#include "dialogs/messages.h"

namespace mis {

void enterPassword(Console& console, std::string& password) {
  for (;;) {
    console.lineDiscard();
    console.printLine("Now please enter the new password, finishing with \"enter\"");
    Answer first = console.readSecretLine();
    if (!first) {
      // Both entries are asked for again, as when they differ.
      console.printLine(answerError(first.error));
      continue;
    }
    console.lineDiscard();
    console.printLine("Input again to confirm:");
    Answer second = console.readSecretLine();
    bool agree = second && first.text == second.text;
    if (agree) {
      // The old password is wiped before the swap, which hands its buffer over to first.text.
      // Until this point a failed round leaves the caller's password as it was.
      wipe(password);
      password.swap(first.text);
    }
    wipe(first.text);
    wipe(second.text);
    if (agree) return;
    console.printLine(second ? "\aERR: Different input, try again." : answerError(second.error));
  }
}

PasswordCheck inputPassword(Console& console, const std::string& password) {
  console.lineDiscard();
  console.printLine("Please enter the password");
  Answer typed = console.readSecretLine();
  bool match = typed && typed.text == password;
  wipe(typed.text);
  if (match) return PasswordCheck::Match;
  console.printLine(typed ? "\aERR: Wrong password." : answerError(typed.error));
  return PasswordCheck::Mismatch;
}

}  // namespace mis

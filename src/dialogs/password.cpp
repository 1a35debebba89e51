#include "dialogs/password.h"

#include "console/console.h"

namespace mis {

namespace {
// Overwrites a secret before its memory is given back.
void wipe(std::string& secret) {
  volatile char* p = secret.data();
  for (size_t i = 0; i < secret.size(); ++i) p[i] = 0;
  secret.clear();
}
}  // namespace

void enterPassword(Console& console, std::string& password) {
  for (;;) {
    console.lineDiscard();
    console.printLine("Now please enter the new password, finishing with \"enter\"");
    std::string first = console.readSecretLine();
    console.lineDiscard();
    console.printLine("Input again to confirm:");
    std::string second = console.readSecretLine();
    bool agree = first == second;
    if (agree) {
      wipe(password);
      password.swap(first);
    }
    wipe(first);
    wipe(second);
    if (agree) return;
    console.errorLine("\aERR: Different input, try again.");
  }
}

PasswordCheck inputPassword(Console& console, const std::string& password) {
  console.lineDiscard();
  console.printLine("Please enter the password");
  std::string typed = console.readSecretLine();
  bool match = typed == password;
  wipe(typed);
  if (match) return PasswordCheck::Match;
  console.errorLine("\aERR: Wrong password.");
  return PasswordCheck::Mismatch;
}

}  // namespace mis

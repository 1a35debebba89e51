// The Windows console layer: code page conversions, and the console's input
// mode at key pauses and password questions. The console tests need standard
// input to be a console (under wine: a terminal) and skip themselves without.
#include <conio.h>
#include <gtest/gtest.h>
#include <windows.h>

#include "console/codepage.h"
#include "platform/console_windows.h"
#include "platform/terminal_windows.h"
#include "support/doubles.h"

namespace mis::test {
namespace {

TEST(CodePages, TypedUtf8RecordTextBecomesGbk) {
  GbkTextCodec utf8(CP_UTF8);
  EXPECT_EQ(utf8.toRecordText("\xE6\x9D\x8E"), "\xC0\xEE");  // 李
  EXPECT_EQ(utf8.toRecordText("S001"), "S001");
  EXPECT_EQ(utf8.toRecordText("\xF0\x9F\x98\x80"), std::nullopt);  // no GBK character
  EXPECT_EQ(utf8.toRecordText("\xC0\xEE"), std::nullopt);          // GBK bytes are no UTF-8
}

TEST(CodePages, GbkOutputShowsInUtf8) {
  StringOutput raw;
  {
    GbkOutput out(raw, CP_UTF8);
    out.write("1\tS001\t\xC0");  // a character cut between two writes
    out.write("\xEE\t\xC4\xD0\t92\n\a");
  }
  EXPECT_EQ(raw.text, "1\tS001\t\xE6\x9D\x8E\t\xE7\x94\xB7\t92\n\a");
}

class WindowsConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!terminal.interactive()) GTEST_SKIP() << "standard input is no console";
  }
  DWORD mode() {
    DWORD m = 0;
    GetConsoleMode(terminal.inputHandle(), &m);
    return m;
  }
  WindowsTerminal terminal;
};

TEST_F(WindowsConsole, EchoIsOffWhileHiddenThenAsBefore) {
  DWORD before = mode();
  ASSERT_TRUE(before & ENABLE_ECHO_INPUT);
  DWORD whenReady = 0;
  terminal.setEcho(false, [&] { whenReady = mode(); });
  EXPECT_EQ(whenReady, before & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  terminal.setEcho(true, [] {});
  EXPECT_EQ(mode(), before);
}

INPUT_RECORD keyDown(WORD key, WORD scanCode, wchar_t text, DWORD state = 0) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = TRUE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = key;
  record.Event.KeyEvent.wVirtualScanCode = scanCode;
  record.Event.KeyEvent.uChar.UnicodeChar = text;
  record.Event.KeyEvent.dwControlKeyState = state;
  return record;
}

TEST_F(WindowsConsole, PauseTakesBothCodesOfAKey) {
  // An arrow comes from _getch as 0xE0 and its own code; with Alt as 0 and
  // its code (as F1 does, which wine's runtime does not give).
  INPUT_RECORD keys[] = {keyDown(VK_UP, 0x48, 0, ENHANCED_KEY),
                         keyDown(VK_UP, 0x48, 0, ENHANCED_KEY | LEFT_ALT_PRESSED),
                         keyDown('X', 0x2D, L'x')};
  DWORD written = 0;
  ASSERT_TRUE(WriteConsoleInputW(terminal.inputHandle(), keys, 3, &written));
  ASSERT_EQ(written, 3u);
  int ready = 0;
  EXPECT_TRUE(terminal.waitKey([&] { ++ready; }));
  EXPECT_TRUE(terminal.waitKey([&] { ++ready; }));
  EXPECT_EQ(ready, 2);
  EXPECT_EQ(_getch(), 'x') << "a code of a two-code key was left behind";
}

HANDLE gEventSeen = CreateEventW(nullptr, FALSE, FALSE, nullptr);
DWORD gModeSeen = 0;

// Set before the terminal's own handler, so it runs after it, sees the mode
// that handler left, and keeps the test process alive.
BOOL WINAPI catchEvent(DWORD) {
  GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &gModeSeen);
  SetEvent(gEventSeen);
  return TRUE;
}

TEST_F(WindowsConsole, CtrlCAndCtrlBreakPutEchoBack) {
  ASSERT_TRUE(SetConsoleCtrlHandler(catchEvent, TRUE));
  DWORD before = mode();
  // A Ctrl-C typed: the console raises the event as for the keyboard.
  terminal.setEcho(false, [] {});
  INPUT_RECORD ctrlC = keyDown('C', 0x2E, 3, LEFT_CTRL_PRESSED);
  DWORD written = 0;
  EXPECT_TRUE(WriteConsoleInputW(terminal.inputHandle(), &ctrlC, 1, &written));
  EXPECT_EQ(WaitForSingleObject(gEventSeen, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(gModeSeen, before);
  terminal.setEcho(true, [] {});
  // Ctrl-Break cannot be typed that way, and wine's console cannot raise it
  // at all (GenerateConsoleCtrlEvent fails there).
  terminal.setEcho(false, [] {});
  if (GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0)) {
    EXPECT_EQ(WaitForSingleObject(gEventSeen, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(gModeSeen, before);
  }
  terminal.setEcho(true, [] {});
  EXPECT_EQ(mode(), before);
  SetConsoleCtrlHandler(catchEvent, FALSE);
}

}  // namespace
}  // namespace mis::test

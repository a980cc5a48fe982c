/*
 * Feeds raw terminal bytes to a KeyDecoder and compares the key texts that come out: one byte for
 * an ordinary key, a zero byte and a scan code for an extended one. The decoder gets its extra
 * sequences from a fake terminfo. Bytes go in through Feed, finished keys are drained with Next,
 * and Flush plays the part of the escape delay running out. Keys drained before the flush were
 * settled by the bytes alone; those after it were held back because a longer sequence could still
 * have followed.
 */
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <map>

#include "show_bytes.h"

namespace {

using Keys = std::vector<std::string>;

// Built from a list of characters, since a string made from a plain literal would end at the
// leading zero byte and come out empty.
std::string Ext(int scan_code) {
  return std::string{'\0', static_cast<char>(scan_code)};
}

// A terminfo entry as xterm's, plus Insert on a sequence no built-in rule knows.
const char* FakeTerminfo(const char* capability) {
  // Static, because the pointers handed out point into these strings and must stay good after the
  // call.
  static const std::map<std::string, std::string> entries = {
      {"kcuu1", "\x1bOA"},    {"kcub1", "\x1bOD"}, {"kf1", "\x1bOP"},     {"kbs", "\x7f"},
      {"kLFT5", "\x1b[1;5D"}, {"kich1", "\x1b[L"}, {"kf13", "\x1b[1;2P"},
  };
  const auto found = entries.find(capability);
  return found == entries.end() ? nullptr : found->second.c_str();
}

KeyDecoder XtermDecoder() {
  // The lookup is passed in, so the result does not depend on the terminal the tests run in.
  return KeyDecoder({.terminal_keys = TerminfoKeys(FakeTerminfo)});
}

// Stops when Next has no finished key, which leaves the start of an unfinished sequence inside the
// decoder.
Keys Drain(KeyDecoder& decoder) {
  Keys keys;
  while (auto key = decoder.Next()) keys.push_back(key->Text());
  return keys;
}

// All bytes at once, then the escape delay passes.
Keys DecodeAll(std::string_view bytes) {
  KeyDecoder decoder = XtermDecoder();
  decoder.Feed(bytes);
  Keys keys = Drain(decoder);
  // Without the flush a lone Esc or a cut-off sequence at the end would stay held, and its key
  // would be missing from the result.
  decoder.Flush();
  for (const std::string& key : Drain(decoder)) keys.push_back(key);
  return keys;
}

struct DecodeCase {
  const char* name;
  std::string_view bytes;
  Keys keys;  // once the escape delay has passed
};

void ExpectDecoded(const std::vector<DecodeCase>& cases) {
  for (const DecodeCase& c : cases) {
    const Keys keys = DecodeAll(c.bytes);
    EXPECT_EQ(keys, c.keys) << c.name << ": got " << ShowBytes(keys) << ", wanted "
                            << ShowBytes(c.keys);
  }
}

// In a sequence such as Esc [ 1 ; 5 D the last letter names the key and the 5 means Ctrl, so it is
// Ctrl+Left, scan code 115. The modifier 2 is Shift, which adds nothing to Left: 75 as without it.
TEST(KeyDecoder, BytesToKeyTexts) {
  // Some literals are split because a hex escape swallows every hex digit after it: written in one
  // piece, Esc and the letter a would be a single number.
  ExpectDecoded({
      {"letters", "aZ1 ", {"a", "Z", "1", " "}},
      {"umlauts in UTF-8", "\xc3\xa4\xc3\xb6\xc3\x84", {"\x84", "\x94", "\x8e"}},
      {"a code page symbol", "\xe2\x98\xba", {"\x01"}},
      {"backspace both ways", "\x7f\x08", {"\x08", "\x08"}},
      {"enter both ways", "\r\n", {"\r", "\r"}},
      {"tab and ctrl+c", "\t\x03", {"\t", "\x03"}},
      {"cursor keys, normal mode",
       "\x1b[A\x1b[B\x1b[D\x1b[C",
       {Ext(72), Ext(80), Ext(75), Ext(77)}},
      {"cursor keys, application mode",
       "\x1bOA\x1bOB\x1bOD\x1bOC",
       {Ext(72), Ext(80), Ext(75), Ext(77)}},
      {"home and end",
       "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
       {Ext(71), Ext(79), Ext(71), Ext(79), Ext(71), Ext(79), Ext(71), Ext(79)}},
      {"editing keys", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {Ext(82), Ext(83), Ext(73), Ext(81)}},
      {"ctrl with cursor keys",
       "\x1b[1;5D\x1b[1;5C\x1b[1;5F\x1b[1;5H",
       {Ext(115), Ext(116), Ext(117), Ext(119)}},
      {"rxvt's ctrl", "\x1bOd\x1bOc\x1b[8^\x1b[7^", {Ext(115), Ext(116), Ext(117), Ext(119)}},
      {"shift with a cursor key is the key", "\x1b[1;2D\x1b[2;2~", {Ext(75), Ext(82)}},
      {"function keys",
       "\x1bOP\x1bOS\x1b[15~\x1b[21~\x1b[23~\x1b[24~",
       {Ext(59), Ext(62), Ext(63), Ext(68), Ext(133), Ext(134)}},
      {"function keys, vt220 and linux", "\x1b[11~\x1b[[A\x1b[[E", {Ext(59), Ext(59), Ext(63)}},
      {"shift+f1 from terminfo", "\x1b[1;2P", {Ext(84)}},
      {"alt with letters",
       "\x1bq\x1bM\x1b"
       "a\x1bz",
       {Ext(16), Ext(50), Ext(30), Ext(44)}},
      {"a sequence only terminfo knows", "\x1b[L", {Ext(82)}},
      {"keypad in application mode", "\x1bOp\x1bOy\x1bOk\x1bOM", {"0", "9", "+", "\r"}},
      {"unknown sequences vanish whole",
       "\x1b[?1;2cx\x1b[200~y\x1b[201~\x1b[38;5;1mz\x1b[99~\x1bO~",
       {"x", "y", "z"}},
      {"a sequence broken off by a control byte", "\x1b[1;\x03q", {"\x03", "q"}},
  });
}

// A terminal sends Alt with a key as Esc and the key: each is the PC's Alt combination, code 0
// and its scan code, or what the PC gives there instead; never the Esc key.
TEST(KeyDecoder, EscBeforeAKeyIsAlt) {
  // Two Escs are told apart by what follows. Esc Esc [ A is Alt+Up, 152, while Esc Esc Esc [ A is
  // Alt+Esc, 1, and then a plain Up, 72. Shifted characters count as the key they sit on, so 1 and
  // ! both give 120.
  ExpectDecoded({
      {"the digits",
       "\x1b"
       "1\x1b"
       "9\x1b"
       "0",
       {Ext(120), Ext(128), Ext(129)}},
      {"minus and equals", "\x1b-\x1b=", {Ext(130), Ext(131)}},
      {"shifted, the same key", "\x1b!\x1b+\x1bQ", {Ext(120), Ext(131), Ext(16)}},
      {"Enter both ways", "\x1b\r\x1b\n", {Ext(28), Ext(28)}},
      {"Backspace both ways", "\x1b\x7f\x1b\x08", {Ext(14), Ext(14)}},
      {"Tab", "\x1b\t", {Ext(165)}},
      {"brackets and the rest",
       "\x1b]\x1b;\x1b'\x1b`\x1b\\\x1b,\x1b.\x1b/",
       {Ext(27), Ext(39), Ext(40), Ext(41), Ext(43), Ext(51), Ext(52), Ext(53)}},
      {"the space bar types a space", "\x1b ", {" "}},
      {"Esc itself", "\x1b\x1b", {Ext(1)}},
      {"a third Esc starts the next key", "\x1b\x1b\x1b[A", {Ext(1), Ext(72)}},
      {"an extended key with Esc before it", "\x1b\x1b[A\x1b\x1bOP", {Ext(152), Ext(104)}},
      {"a character without a PC key: nothing", "\x1b\xc3\xa4x", {"x"}},
      {"with Ctrl, Ctrl wins", "\x1b\x03", {"\x03"}},
      {"Esc [ alone, once the delay has passed", "\x1b[", {Ext(26)}},
  });
}

TEST(KeyDecoder, BrokenOrForeignTextIsDroppedAndReadingGoesOn) {
  struct Case {
    const char* name;
    std::string_view bytes;
  };
  const Case cases[] = {
      {"bytes never in UTF-8", "\xff\xfe\xc0\xc1\xf5"},
      {"a stray continuation byte", "\x80\xbf"},
      {"a lead byte without its continuation",
       "\xc3"
       "a"},
      {"an overlong slash", "\xc0\xaf"},
      {"a surrogate", "\xed\xa0\x80"},
      {"the euro sign, not in the code page", "\xe2\x82\xac"},
      {"an emoji", "\xf0\x9f\x98\x80"},
      {"a C1 control", "\xc2\x85"},
  };
  for (const Case& c : cases) {
    std::string bytes{c.bytes};
    // Good letters after the bad bytes show that decoding goes on; with the bad bytes alone, a
    // decoder that had got stuck would pass too.
    bytes += "ok";
    Keys keys = DecodeAll(bytes);
    // A lead byte cut short gives up its place to the byte that broke it.
    if (!keys.empty() && keys.front() == "a") keys.erase(keys.begin());
    EXPECT_EQ(keys, (Keys{"o", "k"})) << c.name << ": got " << ShowBytes(keys);
  }
}

TEST(KeyDecoder, SequencesSplitAcrossReadsWaitForTheirRest) {
  struct Case {
    std::string_view first, second;
    Keys keys;
  };
  const Case cases[] = {
      {"\x1b", "[1;5D", {Ext(115)}}, {"\x1b[1;", "5D", {Ext(115)}},  {"\x1bO", "P", {Ext(59)}},
      {"\xc3", "\xa4", {"\x84"}},    {"\xe2\x98", "\xba", {"\x01"}}, {"\x1b[[", "B", {Ext(60)}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder = XtermDecoder();
    // No flush between the two parts: it would end the first one as it stands, and Esc followed by
    // [1;5D would become the Esc key and five typed characters.
    decoder.Feed(c.first);
    EXPECT_EQ(Drain(decoder), Keys{}) << ShowBytes({std::string{c.first}});
    // Waiting is true as long as bytes are held, and has to turn false once the second part
    // completes the key.
    EXPECT_TRUE(decoder.Waiting());
    decoder.Feed(c.second);
    EXPECT_EQ(Drain(decoder), c.keys) << ShowBytes({std::string{c.first}});
    EXPECT_FALSE(decoder.Waiting());
  }
}

TEST(KeyDecoder, EscapeDelayEndsWhatIsHeld) {
  struct Case {
    std::string_view held;
    Keys keys;  // once the delay has passed
  };
  const Case cases[] = {
      {"\x1b", {"\x1b"}},    // the Esc key
      {"\x1bO", {Ext(24)}},  // Alt+O
      {"\x1b[1;5", {}},      // the rest of a sequence that never came: no garbage typed
      {"\x1b[[", {}},       {"\xe2\x98", {}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder = XtermDecoder();
    decoder.Feed(c.held);
    ASSERT_EQ(Drain(decoder), Keys{});
    // The flush settles what the held bytes mean on their own. Esc is the Esc key and Esc O is
    // Alt+O, scan code 24, but half a sequence or half a UTF-8 character has no meaning and is
    // dropped.
    decoder.Flush();
    EXPECT_EQ(Drain(decoder), c.keys) << ShowBytes({std::string{c.held}});
    EXPECT_FALSE(decoder.Waiting());
    decoder.Feed("\x1b[A");  // the flush is over: a full sequence reads as usual
    EXPECT_EQ(Drain(decoder), Keys{Ext(72)});
  }
}

TEST(KeyDecoder, LongPasteComesThroughWhole) {
  std::string paste;
  // Every tenth character takes two bytes, so 1100 bytes must give 1000 keys. The first of these
  // is at index 9, right after the plain x at index 8.
  for (int i = 0; i < 1000; ++i) paste += (i % 10 == 9) ? "\xc3\xa4" : "x";
  const Keys keys = DecodeAll(paste);
  // Stops the test on a wrong count, since the lines below index into the keys.
  ASSERT_EQ(keys.size(), 1000u);
  EXPECT_EQ(keys[8], "x");
  EXPECT_EQ(keys[9], "\x84");
}

TEST(KeyDecoder, EightBitTerminalMapsItsOwnBytes) {
  KeyDecoderOptions options;
  options.utf8 = false;
  // The table starts at byte 0x80, so 0xE4 has index 0x64. With UTF-8 off that byte is a whole
  // character, not the first of three.
  options.high_bytes[0xE4 - 0x80] = 0x84;  // Latin-1 a-umlaut
  KeyDecoder decoder(options);
  decoder.Feed(
      "\xe4\xa4"
      "a");
  // 0xA4 was given no entry in the table, so it yields no key and the letter after it is still
  // read.
  EXPECT_EQ(Drain(decoder), (Keys{"\x84", "a"}));
}

TEST(TerminfoKeys, NamesTheModifiedAndFunctionKeys) {
  // The fake entry's kf13 is Shift+F1, scan code 84: xterm counts twelve plain function keys first
  // and the shifted ones after them.
  const std::vector<KeySequence> keys = TerminfoKeys(FakeTerminfo);
  const auto key_of = [&](std::string_view bytes) {
    for (const KeySequence& key : keys) {
      if (key.bytes == bytes) return key.key.Text();
    }
    // A marker no key text equals, so a sequence missing from the table differs from one with an
    // empty key.
    return std::string("(none)");
  };
  EXPECT_EQ(key_of("\x1bOA"), Ext(72));
  EXPECT_EQ(key_of("\x1b[1;5D"), Ext(115));
  EXPECT_EQ(key_of("\x1b[1;2P"), Ext(84));
  EXPECT_EQ(key_of("\x7f"), "(none)");  // single bytes are read without the table
}

}  // namespace

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <string>

#include "error_of.h"
#include "songfile/file_name_rules.h"
#include "text/basic_error.h"

namespace {

// The character set of the locale `name` for the test's life.
class CharacterSet {
 public:
  explicit CharacterSet(const char* name) : previous_(std::setlocale(LC_CTYPE, nullptr)) {
    available_ = std::setlocale(LC_CTYPE, name) != nullptr;
  }
  ~CharacterSet() { std::setlocale(LC_CTYPE, previous_.c_str()); }
  CharacterSet(const CharacterSet&) = delete;
  CharacterSet& operator=(const CharacterSet&) = delete;
  bool Available() const { return available_; }

 private:
  std::string previous_;
  bool available_ = false;
};

int NameError(const std::string& name) {
  return ErrorOf([&] { CheckFileName(name); });
}

TEST(SongFileNames, Rules) {
  struct Case {
    std::string name;
    int error;
  };
  const Case cases[] = {
      {"laulu.mus", 0},
      {"LAULU.BAS", 0},
      {"12345678.txt", 0},
      {"123456789.txt", 64},  // nine before the dot
      {"kappale/laulu.mus", 0},
      {"a\\b\\laulu.mus", 0},
      {"/tmp/laulu.mus", 0},
      {"../laulu.mus", 0},
      {"./laulu.mus", 0},
      {"a//laulu.mus", 0},
      {"\x84\x94\x8e.mus", 0},  // code page 437 letters are fine
      {"laulu.x.mus", 64},      // two dots in one part
      {".mus", 64},             // an empty name: the part starts with a dot
      {"kappale/.mus", 64},
      {"kappale\\.mus", 64},
      {"pitkakansio/a.mus", 64},  // a directory part is held to the same length
      {"kan.sio/a.mus", 0},
      {"...mus", 64},
      {"ab:c.mus", 64},  // a colon only after a drive letter at the start
      {"1:laulu.mus", 64},
      {"C:laulu.mus", 68},  // this host has no drives
      {"c:\\laulu.mus", 68},
      {"C:laulu:x.mus", 64},
      {"C:laulu.x.mus", 64},  // a broken name is 64 before the drive is looked at
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameError(c.name), c.error) << c.name;
  }
}

TEST(SongFileNames, EveryRefusedCharacter) {
  std::string refused = "\"+,;<=>[]|*?";
  for (int code = 1; code < 32; ++code) refused += static_cast<char>(code);
  refused += '\0';
  for (char c : refused) {
    for (const std::string& name : {std::string(1, c) + "a.mus", "a" + std::string(1, c) + ".mus",
                                    "d" + std::string(1, c) + "/a.mus"}) {
      EXPECT_EQ(NameError(name), 64) << "character " << static_cast<int>(c);
    }
  }
  for (char c : std::string(" !#$%&'()-@^_`{}~\x7f\xff")) {
    EXPECT_EQ(NameError(std::string("a") + c + ".mus"), 0) << "character " << static_cast<int>(c);
  }
}

TEST(SongFileNames, TooLongForTheHost) {
  std::string deep;
  while (deep.size() < PATH_MAX) deep += "a/";
  EXPECT_EQ(NameError(deep + "a.mus"), 64);
  EXPECT_EQ(NameError("a." + std::string(NAME_MAX, 'x') + "/a.mus"), 64);
  EXPECT_EQ(NameError("a." + std::string(NAME_MAX - 2, 'x') + "/a.mus"), 0);
}

TEST(SongFileNames, BackslashesSeparateOnTheHost) {
  EXPECT_EQ(HostPath("a\\b/c.mus"), "a/b/c.mus");
  EXPECT_EQ(HostPath("Laulu.MUS"), "Laulu.MUS");
}

// Names are typed in code page 437 and name files in the host's character set.
TEST(SongFileNames, LettersInTheHostCharacterSet) {
  {
    const CharacterSet utf8("C.UTF-8");
    ASSERT_TRUE(utf8.Available());
    EXPECT_EQ(HostPath("k\x84si.mus"), "k\u00e4si.mus");
    EXPECT_EQ(HostPath("\x8e\x94\\\x99.bas"), "\u00c4\u00f6/\u00d6.bas");
    EXPECT_EQ(HostPath("\xe1\xcd\x7f.txt"), "\u00df\u2550\u2302.txt");
  }
  // Where the host has no such letters, the bytes stay as typed.
  const CharacterSet ascii("C");
  EXPECT_EQ(HostPath("k\x84si.mus"), "k\x84si.mus");
}

}  // namespace

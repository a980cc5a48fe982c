#pragma once

// The built program where another user can start it. The build tree may sit in a private folder
// (root's home is 0700, and so is every mktemp -d folder), so a test that runs the program as
// another user runs a copy of it in a folder of its own that every user may enter, removed with
// this object.
//
//   const OtherUserCopy program(kNobody);
//   if (!program.Usable()) GTEST_SKIP() << program.Reason();
//   ... execv(program.Path().c_str(), ...) as that user ...

#include <sys/types.h>

#include <filesystem>
#include <string>

class OtherUserCopy {
 public:
  explicit OtherUserCopy(uid_t user, const std::filesystem::path& binary = LURUTIN_BINARY);
  ~OtherUserCopy();
  OtherUserCopy(const OtherUserCopy&) = delete;
  OtherUserCopy& operator=(const OtherUserCopy&) = delete;

  // The copy started as the user and answered `--version`.
  bool Usable() const { return reason_.empty(); }
  // Why no folder would do, when none did.
  const std::string& Reason() const { return reason_; }
  const std::filesystem::path& Path() const { return path_; }
  uid_t User() const { return user_; }

 private:
  uid_t user_;
  std::filesystem::path folder_;
  std::filesystem::path path_;
  std::string reason_;
};

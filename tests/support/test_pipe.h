/*
 * Holds both ends of a pipe, so a test can close the reader early or fill the pipe up.
 */
#pragma once

// A pipe for a test, closed with it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <string>

struct Pipe {
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    CloseRead();
    if (fds[1] >= 0) close(fds[1]);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  void CloseRead() {
    if (fds[0] >= 0) close(fds[0]);
    // Marks the end as closed, so the destructor does not close the number again after the system
    // has reused it.
    fds[0] = -1;
  }
  // Until the next write would wait.
  void Fill() {
    const int flags = fcntl(fds[1], F_GETFL);
    // Lets the write that finds no room fail and end the loop instead of blocking.
    fcntl(fds[1], F_SETFL, flags | O_NONBLOCK);
    const std::string block(4096, 'f');
    while (write(fds[1], block.data(), block.size()) > 0) {
    }
    fcntl(fds[1], F_SETFL, flags);
  }
  std::string ReadSome(size_t most) {
    std::string bytes(most, '\0');
    const ssize_t n = read(fds[0], bytes.data(), most);
    bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return bytes;
  }

  int fds[2] = {-1, -1};
};

#pragma once

// Where songs are kept beyond the file the program writes: the page's browser database, which
// other tabs share. The terminal and the window have none; their files are the store.

#include <string>

class SongStore {
 public:
  virtual ~SongStore() = default;
  // Before a file is looked for: brings in what was stored elsewhere since. Raises the error
  // number of a store that fails to answer.
  virtual void Refresh() = 0;
  // After `host_path` was written and closed: returns once the store holds it, or raises the
  // error number of the store's refusal.
  virtual void Keep(const std::string& host_path) = 0;
};

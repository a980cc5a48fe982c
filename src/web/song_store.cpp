#include "web/song_store.h"

#include <emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "songfile/song_rescue.h"
#include "text/basic_error.h"

namespace {

// What the page's store answers besides 0 (done) and an error number.
constexpr int kNameTaken = -1;

// clang-format off
EM_ASYNC_JS(int, lurutin_store_keep, (const char* path, int only_new), {
  return await Module.lurutinStore.keep(UTF8ToString(path), only_new !== 0);
});

EM_ASYNC_JS(int, lurutin_store_refresh, (), { return await Module.lurutinStore.refresh(); });

// The next song kept from an earlier visit, its bytes in a buffer the caller frees; null when
// there are no more.
EM_JS(char*, lurutin_store_take_rescue, (int* size), {
  const bytes = Module.lurutinStore.takeRescue();
  if (bytes === null) return 0;
  const buffer = _malloc(bytes.length + 1);
  HEAPU8.set(bytes, buffer);
  HEAP32[size >> 2] = bytes.length;
  return buffer;
});

EM_JS(void, lurutin_store_rescued, (const char* name), {
  Module.lurutinStore.rescued(UTF8ToString(name));
});

EM_JS(void, lurutin_store_unkept, (const char* bytes, int size), {
  Module.lurutinStore.unkept(HEAPU8.slice(bytes, bytes + size));
});
// clang-format on

std::optional<std::string> TakeRescue() {
  int size = 0;
  char* bytes = lurutin_store_take_rescue(&size);
  if (bytes == nullptr) return std::nullopt;
  std::string value(bytes, static_cast<size_t>(size));
  free(bytes);
  return value;
}

// The first free rescue name that now holds `bytes` in the store; none when every name is taken
// or the store refuses.
std::optional<std::string> StoreUnderRescueName(PageSongStore& store, const std::string& bytes) {
  try {
    // Names other tabs took since this one started are not free.
    store.Refresh();
    for (int attempt = 0; attempt < kRescueNameCount; ++attempt) {
      const std::string name = RescueFileName(attempt);
      const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
      if (fd < 0) continue;
      const bool written =
          write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
      close(fd);
      if (written && store.KeepNew(name)) return name;
      unlink(name.c_str());
    }
  } catch (const BasicError&) {
  }
  return std::nullopt;
}

}  // namespace

void PageSongStore::Refresh() {
  if (const int number = lurutin_store_refresh(); number != 0) RaiseError(number);
}

void PageSongStore::Keep(const std::string& host_path) {
  if (const int number = lurutin_store_keep(host_path.c_str(), 0); number != 0) RaiseError(number);
}

bool PageSongStore::KeepNew(const std::string& host_path) {
  const int answer = lurutin_store_keep(host_path.c_str(), 1);
  if (answer == kNameTaken) return false;
  if (answer != 0) RaiseError(answer);
  return true;
}

void RestoreRescuedSongs(PageSongStore& store) {
  while (const std::optional<std::string> rescued = TakeRescue()) {
    KeepRescuedSong(store, *rescued);
  }
}

void KeepRescuedSong(PageSongStore& store, const std::string& bytes) {
  if (const std::optional<std::string> name = StoreUnderRescueName(store, bytes)) {
    lurutin_store_rescued(name->c_str());
  } else {
    lurutin_store_unkept(bytes.data(), static_cast<int>(bytes.size()));
  }
}

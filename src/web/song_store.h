#pragma once

// The page's store of songs: the browser's database, one record per song, shared by the tabs.
// The program's file system is the working copy; each call waits in the event loop for the
// database's answer, at most five seconds.

#include <string>

#include "songfile/song_store.h"

class PageSongStore final : public SongStore {
 public:
  void Refresh() override;
  void Keep(const std::string& host_path) override;
  // As Keep, for a name no stored song may have yet: false, and the copy removed, when another
  // tab stored one under it meanwhile.
  bool KeepNew(const std::string& host_path);
};

// Every song the page kept from visits that ended unsaved becomes a stored song of its own, and
// the page names them.
void RestoreRescuedSongs(PageSongStore& store);
// The song of a run that ended unplanned, under the first free rescue name; the page names it,
// or says that it could not be kept and offers its bytes.
void KeepRescuedSong(PageSongStore& store, const std::string& bytes);

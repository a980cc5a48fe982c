/*
 * Runs program code on the fixture and turns the way it ends into a value a test can compare, next
 * to the list of music strings it sent.
 */
#include "program_fixture.h"

#include "console/program_end.h"
#include "text/basic_error.h"

void RecordingPlayer::PlayMusicString(std::string_view text) {
  // Stored before it is played, so a text the player refuses with an error is still listed.
  sent.emplace_back(text);
  if (on_send) on_send(static_cast<int>(sent.size()));
  MusicPlayer::PlayMusicString(text);
}

std::ostream& operator<<(std::ostream& out, const RunEnd& end) {
  switch (end.kind) {
    case RunEnd::Kind::Returned:
      return out << "Returned";
    case RunEnd::Kind::ScriptEnded:
      return out << "ScriptEnded";
    case RunEnd::Kind::ProgramEnded:
      return out << "ProgramEnded " << end.value;
    case RunEnd::Kind::Error:
      return out << "Error " << end.value;
  }
  return out;
}

ProgramFixture::ProgramFixture(std::string_view keys, TerminalSize size) : terminal(keys, size) {}

// An exception of any other type passes through to the caller.
RunEnd ProgramFixture::Run(const std::function<void(Program&)>& body) {
  try {
    body(program);
  } catch (const ScriptEnd&) {
    return {RunEnd::Kind::ScriptEnded, 0};
  } catch (const ProgramEnd& end) {
    return {RunEnd::Kind::ProgramEnded, end.status};
  } catch (const BasicError& error) {
    return {RunEnd::Kind::Error, error.number};
  }
  return {RunEnd::Kind::Returned, 0};
}

std::string ProgramFixture::Row(int row) const {
  return RowText(console.Screen(), row);
}

Strings ProgramFixture::SentAfterEditorStart() const {
  // The marker keeps a missing start string from passing for an empty result; {kEditorStart, "c
  // 4"} gives {"c 4"}.
  if (player.sent.empty() || player.sent.front() != kEditorStart) return {"(no start string)"};
  return Strings(player.sent.begin() + 1, player.sent.end());
}

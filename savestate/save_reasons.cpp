/*
 * Words what a player is told when a save fails, as clauses without a closing full stop, which the
 * caller adds. failedWriteReason first says what became of the bytes this save wrote, then adds
 * what the party and the money are left as. The other functions serve saves that failed after the
 * write.
 */
#include "save_reasons.h"

#include "file_system.h"

namespace varnok {

std::string failedWriteReason(const std::error_code& writeError,
                              const FailedWriteAftermath& aftermath) {
  std::string reason = reasonText(writeError);
  // Tested before allPutBack, which the caller also sets when nothing landed, since the file then
  // equals what it was.
  if (!aftermath.anyLanded) {
    reason += "; the file was not changed";
  } else if (aftermath.allPutBack) {
    reason +=
        "; the bytes already written were put back, so the file holds the party as it was "
        "before the save";
  } else {
    reason +=
        ", and putting the old bytes back failed too (" + reasonText(aftermath.putBackError) + ")";
  }
  // A torn block is reported first; blockAsBefore then tells whether an earlier save tore it. A
  // whole block that is as before adds nothing.
  if (aftermath.blockPartlyWritten)
    reason += aftermath.blockAsBefore
                  ? "; that party was left partly written by an earlier save, which a new save "
                    "will complete"
                  : "; the file holds a party partly written, which a new save will complete";
  else if (!aftermath.blockAsBefore)
    reason += "; the file holds the new party";
  if (aftermath.moneyPartlyWritten)
    reason += "; the money bytes are partly written, which a new save will set right";
  return reason;
}

std::string notFlushedReason(const std::error_code& code) {
  return reasonText(code) + "; the party was written, but it may not have reached the disk";
}

std::string notReadBackReason(const std::error_code& code) {
  return "the party was saved, but reading it back failed: " + reasonText(code);
}

std::string notClosedReason(const std::error_code& code) {
  return "the party was written and read back, but closing the file failed: " + reasonText(code);
}

std::string writtenDuringSaveReason(bool partyOurs) {
  return partyOurs ? "another program changed the money bytes while the party was saved; the "
                     "file holds the new party and that program's money"
                   : "another program wrote to the file while the party was saved; the file "
                     "now holds that program's party, and the editor keeps your edits, which "
                     "Save writes over it after asking";
}

}  // namespace varnok

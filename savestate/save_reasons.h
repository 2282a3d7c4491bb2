#pragma once

#include <string>
#include <system_error>

namespace varnok {

// What the file holds after a save whose write failed part way, as far as the editor knows: all
// that the save's message may say, worked out by the save from the bytes it wrote and read.
struct FailedWriteAftermath {
  bool anyLanded = false;           // some byte of this save reached the file
  bool allPutBack = false;          // every byte that landed was put back as it was
  std::error_code putBackError;     // why putting the old bytes back failed, when it did
  bool blockAsBefore = false;       // the block holds what it held before this save
  bool blockPartlyWritten = false;  // the block is neither a whole old one nor the new one
  bool moneyPartlyWritten = false;  // the money bytes are no whole value
};

// The reason of a save whose write failed: the system's words, then what the file holds.
std::string failedWriteReason(const std::error_code& writeError,
                              const FailedWriteAftermath& aftermath);

// The reasons of a save that wrote the block whole and then met a failure.
std::string notFlushedReason(const std::error_code& code);
std::string notReadBackReason(const std::error_code& code);
std::string notClosedReason(const std::error_code& code);
// Another program wrote while the save did: partyOurs when the file still holds the party saved.
std::string writtenDuringSaveReason(bool partyOurs);

}  // namespace varnok

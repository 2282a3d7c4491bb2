/*
 * Computes the backup path from Qt's per-user data location without creating the folder.
 */
#include "backup_folder.h"

#include <QStandardPaths>

#include "paths.h"

namespace varnok {

std::filesystem::path backupFolder() {
  return toPath(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)) / "backups";
}

}  // namespace varnok

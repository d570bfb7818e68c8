#pragma once

#include <QString>

// The folders the program works in, found the way the desktop reports them.
namespace FileUtils {

enum class SpecialFolder { Documents };

// The special folder's current path (empty when the desktop knows none); with create,
// the folder is made when missing.
QString getSpecialFolderPath(SpecialFolder folder, bool create);

// The user's documents folder, without a trailing separator.
QString getMyDocumentsPath(bool create);

// The program's own temporary folder, ending with a separator. It is private to the
// user: the system temporary folder is shared by every user and the program writes
// predictable names, so the folder must be ours alone (mode 0700, our owner, no
// symbolic link); on Windows "Pelmora2" in the user's temporary folder. When pelmora-<uid> is taken by someone else, the first of
// pelmora-<uid>-1, -2, ... that is ours or can be made is used, so that every run finds
// the same folder again. Empty when no temporary folder can be had at all; reason, when
// given, then says why.
QString getTempDirectory(QString* reason = nullptr);

// The folder of the run lock, ending with a separator: where no other user can make or
// hold a file, whatever temporary folder a run uses. The user's runtime folder
// ($XDG_RUNTIME_DIR) when it is set and private, else the folder of the settings file
// (made when missing). On Windows, the user's own temporary folder.
QString getRunLockFolder();

// True when path is folder or lies inside it, as the file system finds them: symbolic
// links and "." or ".." resolved, a part not made yet taken as it would be made.
bool isSameOrInside(const QString& path, const QString& folder);

} // namespace FileUtils

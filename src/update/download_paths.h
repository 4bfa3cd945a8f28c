#pragma once
// Local paths of downloaded files. Names asked of the server may use "/" or "\" as the folder
// separator and may start with a drive ("C:"); locally the separator is "/".

#include <string>

namespace vw {

// The part after the last "/", "\" or ":".
std::string FileNamePart(const std::string& name);
// Everything up to and including the last "/", "\" or ":"; "" when there is none.
std::string FolderPart(const std::string& path);

// `folder` (with a trailing separator) joined to `fileName`, writing an overlap between the end
// of the folder and the start of the name only once (compared in Nordic lower case). A name
// that already starts with the whole folder is used unchanged.
std::string CombinePaths(const std::string& folder, const std::string& fileName);

// False when the local path of a download of `fileName` would leave its folder (a ".." step)
// or name no file ("", "." or ".." as its last part).
bool StaysInFolder(const std::string& fileName, bool doNotCombinePaths);

// The local path a download of `fileName` into `toPath` is written to.
std::string DownloadTargetPath(const std::string& toPath, const std::string& fileName,
                               bool doNotCombinePaths);

}  // namespace vw

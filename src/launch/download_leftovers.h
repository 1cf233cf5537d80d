// The temporary files a launcher download writes beside the launcher,
// "<launcher>.download-<pid>-<n>", and the removal of those a download
// left when its process was killed.
#pragma once

#include <string>

#include <sys/types.h>

// The n-th temporary file of process pid for the launcher at launcherPath.
std::string DownloadTemporaryPath(const std::string& launcherPath, pid_t pid, unsigned n);

// The process a name in the launcher's folder is a temporary file of, or 0
// when the name is not exactly of that form.
pid_t DownloadTemporaryOwner(const std::string& name, const std::string& launcherName);

// Removes the temporary files beside the launcher whose process no longer
// runs: only names of exactly that form that are regular files (not
// followed through a link) owned by this user.
void RemoveLeftoverDownloads(const std::string& launcherPath);

#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace pelmora::cookiefile {

// The cookies a browser session keeps from run to run, in the cookie-file form libcurl
// reads and writes: a cookie a line, its domain, subdomains, path, secure, expiry (seconds
// since 1970; 0 for a cookie of one session), name and value, separated by tabs; an
// "#HttpOnly_" before the domain marks a cookie scripts may not see; other lines starting
// with "#" are comments.

// The expiry of a cookie line; nullopt for a comment, a blank or a line of another form.
std::optional<std::int64_t> expiryOf(const std::string& line);

// The cookie lines of the file that are still valid at now; empty when there is no file or
// it cannot be read (a symbolic link is not followed). Only the file's first MiB is read:
// a session holds a few cookies.
std::vector<std::string> read(const std::string& path, std::time_t now);

// Replaces the file by the cookies of lines that outlast the session (an expiry after
// now), readable and writable by the user alone; a kill at any moment leaves the old file
// or the new one whole, and what an earlier write left half done is removed. The folder
// is made when missing. False when the file could not be written (the old one then stays).
bool write(const std::string& path, const std::vector<std::string>& lines, std::time_t now);

} // namespace pelmora::cookiefile

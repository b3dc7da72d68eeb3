#pragma once

#include <QString>

// Paths inside stored texts may come from Windows ("C:\Jobs\A\plan.pdf"): these helpers accept
// both "\" and "/" as separators and keep whatever separator the path already uses.
namespace zorvex {

bool isPathSeparator(QChar c);

// Folder part with its trailing separator ("C:\d\" of "C:\d\plan.pdf"); empty when there is none.
QString extractFilePath(const QString& path);
// Folder part without the trailing separator.
QString extractFileDir(const QString& path);
// Name and extension after the last separator.
QString extractFileName(const QString& path);
// Last extension with its dot (".pdf"); dots in folder names are not extensions.
QString extractFileExt(const QString& path);
// The path with its last extension replaced by `extension` (which carries its dot, or is empty).
QString changeFileExt(const QString& path, const QString& extension);
// Appends a separator unless the path already ends in one; uses "\" when the path does.
QString includeTrailingSeparator(const QString& path);

// File names compared as the original did: without regard to letter case.
bool sameFileName(const QString& a, const QString& b);

// A stored path made usable here: "\" becomes "/", and when the file does not exist as written,
// each component is matched without regard to case. Gives the path unchanged when nothing matches.
QString resolveStoredPath(const QString& path);

} // namespace zorvex

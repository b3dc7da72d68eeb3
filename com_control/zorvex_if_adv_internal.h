#pragma once

// Helpers shared by the control form's sources.

#include <QString>

#include <algorithm>

namespace zorvex {

inline const QString AdvLineBreak = QStringLiteral("\r\n");

// The folder part of a path with its trailing separator ("/" or "\").
inline QString folderPart(const QString& Path)
{
    const qsizetype at = std::max(Path.lastIndexOf(u'/'), Path.lastIndexOf(u'\\'));
    return at < 0 ? QString() : Path.left(at + 1);
}

} // namespace zorvex

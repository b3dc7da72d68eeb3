#pragma once

#include <QByteArray>
#include <QString>

namespace zorvex {

// Writes a whole file safely: a temporary file in the same folder, flushed to disk, then renamed
// over the old one. On any failure the old file is left as it was and `Exception` is thrown with
// a message naming the file and the cause.
void writeFileAtomically(const QString& path, const QByteArray& contents);

} // namespace zorvex

#pragma once

#include "platform/cad/cad_document.h"

#include <QByteArray>

class QIODevice;

// DXF drawings, ASCII or binary, read into the CAD model.
namespace zorvex::cad {

// The document a DXF file's bytes describe. Throws `CadLoadError` for bytes that are not a DXF
// drawing; a drawing that ends early keeps what was read before the break.
CadDocument readDxf(const QByteArray& bytes);
// The same from an open file, read in pieces from where it stands.
CadDocument readDxf(QIODevice& file);

// The bytes of a binary DXF file as the equivalent ASCII DXF; throws `CadLoadError` when they end
// inside a group.
QByteArray binaryDxfToAscii(const QByteArray& bytes);

bool isBinaryDxf(const QByteArray& bytes);

// A text as stored in a drawing made readable: "%%d", "%%c", "%%p", "%%%", "\U+XXXX" and
// "\M+nXXXX" become their characters, the under- and overline switches are dropped.
QString decodeDxfText(const QString& text);
// Multi-line text without its formatting codes; "\P" becomes a line break, character escapes
// and codes their characters, stacked text ("\S1/2;") its parts with a slash between them.
QString plainMText(const QString& text);
// The same with stacked text kept between the stack marks of `CadEntity::text`, to be drawn stacked.
QString mtextContent(const QString& text);

} // namespace zorvex::cad

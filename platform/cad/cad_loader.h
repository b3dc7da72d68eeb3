#pragma once

#include "platform/cad/cad_document.h"
#include "platform/core/exception.h"

#include <QString>
#include <QStringList>

#include <functional>

// Opening CAD files of every kind the system knows, by extension and content.
namespace zorvex::cad {

// A CAD file that cannot be read; the message says why in words a user understands.
class CadLoadError : public Exception {
public:
    using Exception::Exception;
};

struct CadLoadOptions {
    // Folders searched for external references after the drawing's own folder.
    QStringList xrefSearchPaths;
    // External references are read into their blocks (one level; references inside them are not).
    bool loadXRefs = true;
    // Asked for an external reference that none of the folders holds: answers the file to read
    // instead ("" leaves the reference unloaded; a path beginning with "." is taken from the
    // drawing's folder). It may add folders to `searchPaths`, where later references are looked
    // up too.
    std::function<QString(const QString& storedPath, QStringList& searchPaths)> resolveMissingXRef;
};

// Reads a DXF, PLT or HPGL file. DWG, DWF and CGM files and anything unreadable throw
// `CadLoadError`; the file itself is never changed.
CadDocument loadCadFile(const QString& path, const CadLoadOptions& options = {});

// The file an external reference or font named inside a drawing stands for: its file name looked
// up in the drawing's folder, then in each search folder, never anywhere else (the stored folder
// is ignored, so a drawing cannot make the reader open files outside those folders). Empty when
// none of them holds it.
QString resolveDrawingResource(const QString& storedPath, const QString& drawingPath, const QStringList& searchPaths);

} // namespace zorvex::cad

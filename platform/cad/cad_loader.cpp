/*
 * Opens a drawing by its extension, turning DXF and plot files into a CadDocument and refusing
 * other formats with a CadLoadError. Plot files are read whole and handed straight to their
 * reader; a DXF file is read from the open file, then its external references are looked up, read
 * and merged into the blocks that name them. The check for left-out placements comes last because
 * merging adds entities it has to walk. A reference that fails is skipped, whereas a failure of
 * the main drawing reaches the caller.
 */
#include "platform/cad/cad_loader.h"

#include "platform/cad/dxf_reader.h"
#include "platform/cad/hpgl_reader.h"
#include "platform/core/file_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QStringList>

#include <cstring>

namespace zorvex::cad {

namespace {

// Larger files are refused before they are read: no drawing the system opens comes near it.
constexpr qint64 MaxFileSize = qint64(1) << 30;

// An exact match wins over one that differs only in case, so the folder is listed only when the
// direct lookup fails. The result is an absolute path, or empty when no file matches.
QString findInFolder(const QString& folder, const QString& name)
{
    // QDir takes an empty path as the current directory, so a blank search entry would otherwise
    // search wherever the program happens to run.
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    QString exact = dir.filePath(name);
    if (QFileInfo(exact).isFile())
        return QFileInfo(exact).absoluteFilePath();
    // Names inside drawings come from Windows, where letter case does not matter.
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return QFileInfo(dir.filePath(entry)).absoluteFilePath();
    return {};
}

void openForReading(QFile& file, const QString& path, QIODevice::OpenMode mode = {})
{
    if (!file.open(QIODevice::ReadOnly | mode))
        throw CadLoadError(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    if (file.size() > MaxFileSize)
        throw CadLoadError(QStringLiteral("Cannot open %1: the file is too large.").arg(path));
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    openForReading(file, path);
    return file.readAll();
}

// Brings an external reference's model space into its block; its layers and blocks keep their
// names behind the block's name and a bar, as a drawing shows bound references.
void mergeXRef(CadDocument& host, int blockIndex, const CadDocument& ref)
{
    const QString prefix = host.blocks[blockIndex].name + QLatin1Char('|');
    std::vector<int> layerMap(ref.layers.size());
    for (size_t i = 0; i < ref.layers.size(); ++i) {
        const CadLayer& l = ref.layers[i];
        // Layer 0 is shared with the host; in a block named PLAN, layer WALL becomes PLAN|WALL. If
        // the host already has a layer of that name, its settings stay and the reference's
        // entities join it.
        QString name = l.name == QLatin1String("0") ? l.name : prefix + l.name;
        int index = host.layerIndex(name);
        if (index < 0) {
            CadLayer copy = l;
            copy.name = name;
            // Line type numbers index the reference's own table, which is not merged, so here they
            // would select unrelated host entries.
            copy.lineType = -1;
            host.layers.push_back(copy);
            index = int(host.layers.size()) - 1;
        }
        layerMap[i] = index;
    }
    // The reference's blocks are appended in order, so index i becomes offset + i: with 12 blocks
    // in the host, an entity pointing to block 3 must point to 15. A negative block index stays as
    // it is.
    const int offset = int(host.blocks.size());
    auto remap = [&](auto& self, CadEntity& e) -> void {
        e.layer = e.layer >= 0 && e.layer < int(layerMap.size()) ? layerMap[e.layer] : 0;
        e.lineType = -1;
        if (e.block >= 0)
            e.block += offset;
        for (CadEntity& a : e.attributes)
            self(self, a);
    };
    for (const CadBlock& b : ref.blocks) {
        CadBlock copy = b;
        copy.name = prefix + b.name;
        copy.flags &= ~4;
        for (CadEntity& e : copy.entities)
            remap(remap, e);
        host.blocks.push_back(std::move(copy));
    }
    // The model space entities are taken from the copy just appended, not from ref, because there
    // the layer and block indices already belong to the host. Without a model layout xrefLoaded is
    // left untouched.
    const CadLayout* model = ref.layout(ref.modelLayout());
    if (model && model->block >= 0) {
        host.blocks[blockIndex].entities = host.blocks[offset + model->block].entities;
        host.blocks[blockIndex].xrefLoaded = true;
    }
}

// Says in the drawing's information which layouts place more through block references than is drawn.
void noteLeftOutPlacements(CadDocument& doc)
{
    QStringList cut;
    // The visitor does nothing: the walk is made only for its result, which is true when something
    // was left out.
    for (const CadLayout& layout : doc.layouts)
        if (doc.forEachEntity(
                layout.block, [](const CadDocument::Visit&) { return CadDocument::VisitResult::Continue; }))
            cut << layout.name;
    if (cut.isEmpty())
        return;
    const QLocale numbers(QLocale::English);
    doc.loadNotes << QStringLiteral("Not drawn: part of what block references place in %1 (blocks nested more than %2 "
                                    "deep, or placed again beyond %3 entities or %4 points).")
                         .arg(cut.join(QStringLiteral(", ")))
                         .arg(CadDocument::MaxInsertDepth)
                         .arg(numbers.toString(CadDocument::MaxPlacedEntities),
                             numbers.toString(CadDocument::MaxPlacedPoints));
}

QString unsupported(const QString& path, const QString& format)
{
    return QStringLiteral("Cannot open %1: %2 format not supported.").arg(path, format);
}

} // namespace

QString resolveDrawingResource(const QString& storedPath, const QString& drawingPath, const QStringList& searchPaths)
{
    // Only the last part of the stored path counts. Names that are empty or mean a folder end
    // here, before a folder is looked at.
    const QString name = extractFileName(storedPath.trimmed());
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    QString found = findInFolder(QFileInfo(drawingPath).absolutePath(), name);
    for (qsizetype i = 0; found.isEmpty() && i < searchPaths.size(); ++i)
        found = findInFolder(searchPaths[i].trimmed(), name);
    return found;
}

CadDocument loadCadFile(const QString& path, const CadLoadOptions& options)
{
    const QString ext = extractFileExt(path).toLower();
    if (ext == QLatin1String(".dwg"))
        throw CadLoadError(unsupported(path, QStringLiteral("DWG")));
    if (ext == QLatin1String(".dwf") || ext == QLatin1String(".dwfx"))
        throw CadLoadError(unsupported(path, QStringLiteral("DWF")));
    if (ext == QLatin1String(".cgm"))
        throw CadLoadError(unsupported(path, QStringLiteral("CGM")));
    const bool plot = ext == QLatin1String(".plt") || ext == QLatin1String(".hpgl") || ext == QLatin1String(".hgl")
        || ext == QLatin1String(".hpg");
    if (!plot && ext != QLatin1String(".dxf"))
        throw CadLoadError(unsupported(path, ext.isEmpty() ? QStringLiteral("this") : ext.mid(1).toUpper()));

    if (plot)
        return readHpgl(readAll(path));
    QFile file(path);
    openForReading(file, path, QIODevice::Unbuffered);
    // A drawing saved under the wrong extension: DWG files start with their release code.
    char head[4] = {};
    // Peeking leaves the read position at the start for readDxf. The zeroed buffer makes a file
    // shorter than four bytes fail both comparisons.
    file.peek(head, sizeof head);
    if (std::memcmp(head, "AC10", 4) == 0 || std::memcmp(head, "AC1.", 4) == 0)
        throw CadLoadError(unsupported(path, QStringLiteral("DWG")));
    CadDocument doc;
    try {
        // Read in pieces: the file's text is never held whole.
        doc = readDxf(file);
    } catch (const CadLoadError& e) {
        throw CadLoadError(QStringLiteral("Cannot open %1: %2").arg(path, e.message()));
    }
    if (options.loadXRefs) {
        QStringList searchPaths = options.xrefSearchPaths;
        // Fixed before the loop, since each merge appends blocks; going by the growing size would
        // also follow references inside references.
        const size_t ownBlocks = doc.blocks.size();
        for (size_t i = 0; i < ownBlocks; ++i) {
            if (!doc.blocks[i].isXRef() || doc.blocks[i].xrefPath.isEmpty())
                continue;
            QString file = resolveDrawingResource(doc.blocks[i].xrefPath, path, searchPaths);
            if (file.isEmpty() && options.resolveMissingXRef) {
                file = options.resolveMissingXRef(doc.blocks[i].xrefPath, searchPaths);
                if (file.startsWith(QLatin1Char('.')))
                    file = QFileInfo(path).absolutePath() + QLatin1Char('/') + file;
                if (!file.isEmpty())
                    file = QDir::cleanPath(resolveStoredPath(file));
            }
            // Skipping the drawing itself keeps it from being merged into its own block.
            if (file.isEmpty() || !file.endsWith(QLatin1String(".dxf"), Qt::CaseInsensitive)
                || QFileInfo(file) == QFileInfo(path))
                continue;
            try {
                // The reference is parsed completely before the merge begins, so a read error
                // leaves the host document unchanged.
                QFile refFile(file);
                openForReading(refFile, file, QIODevice::Unbuffered);
                CadDocument ref = readDxf(refFile);
                mergeXRef(doc, int(i), ref);
            } catch (const CadLoadError&) {
                // A reference that cannot be read stays unloaded; the drawing itself still opens.
            }
        }
    }
    noteLeftOutPlacements(doc);
    return doc;
}

} // namespace zorvex::cad

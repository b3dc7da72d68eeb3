#include "platform/core/file_paths.h"
#include "viewers/cad_preview_model.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Reference names from a drawing resolved against its folder and the search folders, with a
// look-up that finds some names, misses others and answers files elsewhere for the rest: the
// answer is always a file of that name in the drawing's folder or a search folder.
//
// Input lines: the stored name, the drawing's path, then the search folders.
namespace {

QString folderOf(const QString& folder, const QString& own)
{
    QString path = folder.trimmed();
    if (path.isEmpty() || path.contains(QChar(0)))
        return {};
    if (path.startsWith(QLatin1Char('.'))) {
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return QDir::cleanPath(own + QLatin1Char('/') + path);
    }
    return path.startsWith(QLatin1Char('/')) ? QDir::cleanPath(path) : QString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList lines
        = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).split(QLatin1Char('\n'));
    const QString stored = lines.value(0);
    const QString drawing = lines.value(1, QStringLiteral("/jobs/plan.dxf"));
    const QStringList search = lines.mid(2);

    const zorvex::TKroFolderLookup lookup = [](const QString& folder, const QString& name) -> QString {
        switch (qHash(folder + QLatin1Char('|') + name) % 4) {
        case 0:
            return folder + QLatin1Char('/') + name;
        case 1:
            return QStringLiteral("/etc/") + name;
        case 2:
            return folder + QStringLiteral("/../") + name;
        default:
            return {};
        }
    };
    const QString found = zorvex::FindDrawingReference(stored, drawing, search, lookup);
    if (!found.isEmpty()) {
        const QString own = QDir::cleanPath(QFileInfo(drawing).absolutePath());
        QStringList allowed { own };
        for (const QString& folder : search)
            allowed << folderOf(folder, own);
        const QFileInfo info(found);
        if (!allowed.contains(QDir::cleanPath(info.absolutePath())))
            std::abort();
        if (info.fileName().compare(zorvex::extractFileName(stored.trimmed()), Qt::CaseInsensitive) != 0)
            std::abort();
    }
    (void)zorvex::AbsoluteReferencePath(stored, drawing);
    return 0;
}

/*
 * Turns a help file and a context number into a local URL and hands it to the replaceable opener
 * or, when none is set, to the desktop. The opener is one value shared by the whole process.
 */
#include "platform/help/help_system.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace zorvex {

namespace {
HelpSystem::Opener& opener()
{
    static HelpSystem::Opener current;
    return current;
}
} // namespace

void HelpSystem::setOpener(Opener value)
{
    opener() = std::move(value);
}

QUrl HelpSystem::pageUrl(const QString& helpFile, int context)
{
    if (helpFile.isEmpty())
        return {};
    const QFileInfo info(helpFile);
    if (!info.exists())
        return {};
    const QDir folder = info.isDir() ? QDir(info.absoluteFilePath()) : info.absoluteDir();
    // A missing page falls back to the contents: with "/h/manual.html" and 12, "/h/12.html" is
    // tried first, then "/h/manual.html".
    if (context != 0) {
        const QString page = folder.filePath(QString::number(context) + QStringLiteral(".html"));
        if (QFileInfo::exists(page))
            return QUrl::fromLocalFile(page);
    }
    if (info.isDir()) {
        const QString index = folder.filePath(QStringLiteral("index.html"));
        // A folder without "index.html" yields the URL of the folder itself.
        return QUrl::fromLocalFile(QFileInfo::exists(index) ? index : info.absoluteFilePath());
    }
    return QUrl::fromLocalFile(info.absoluteFilePath());
}

bool HelpSystem::showContext(const QString& helpFile, int context)
{
    const QUrl url = pageUrl(helpFile, context);
    if (url.isEmpty())
        return false;
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

bool HelpSystem::showContents(const QString& helpFile)
{
    return showContext(helpFile, 0);
}

} // namespace zorvex

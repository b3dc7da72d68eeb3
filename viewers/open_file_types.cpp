/*
 * Turns file-dialog filter text into entries, and entries into the list of extensions that decides
 * whether a file name counts as a drawing. A bar-separated filter is split into
 * "description(masks)" entries, the same shape as the design-time list. The masks are then cut
 * back out of each entry and reduced to upper-case extensions with their dot. Nothing but the
 * built-in extension list is kept between calls.
 */
#include "viewers/open_file_types.h"

#include "platform/core/file_paths.h"

namespace zorvex {

const char* const ControlOpenFilter
    = "AutoCAD DWF |*.dwf|AutoCAD DWG |*.dwg|AutoCAD DXF |*.dxf|CALS |*.cal|Hewlett-Packard HPGL |*.plt|LEAD CMP "
      "|*.cmp|JPEG |*.jpeg;*.jpg|Portable Document |*.pdf|Portable Network Graphics |*.png|PostScript "
      "|*.eps;*.ps|Tagged Image File (TIFF) |*.tif;*.tiff|Windows Bitmap |*.bmp|Windows Metafile |*.wmf|All |*.*|";

QStringList DesignTimeOpenFilterEntries()
{
    // The empty last entry adds no extension: its list filter is just ";*.lnk".
    return { QStringLiteral("AutoCAD (*.dwg;*.dxf)"),
        QStringLiteral("HPGL/2Image(*.plt;*.hgl;*.hg;*.hpg;*.plo;*.hp;*.hp1)"),
        QStringLiteral("HPGL-2(*.hp;*.hpgl2;*.gl2;*.prn;*.spl)"),
        QStringLiteral("Tagged Image Format files (*.tiff;*.tif)"), QStringLiteral("Windows Bitmap Files (*.bmp)"),
        QString() };
}

QStringList ParseOpenFilter(const QString& filter)
{
    QStringList entries;
    qsizetype pos = 0;
    auto next = [&] {
        const qsizetype bar = filter.indexOf(QLatin1Char('|'), pos);
        const QString part = filter.mid(pos, bar < 0 ? -1 : bar - pos);
        pos = bar < 0 ? filter.size() : bar + 1;
        return part;
    };
    // The closing bar of ControlOpenFilter leaves pos at the end, so no empty entry follows. A
    // description without a mask gives "description()".
    while (pos < filter.size()) {
        const QString description = next();
        const QString mask = next();
        entries << description + QLatin1Char('(') + mask + QLatin1Char(')');
    }
    return entries;
}

QString ListFilterOfEntry(const QString& entry)
{
    QString text = entry;
    text.remove(0, text.indexOf(QLatin1Char('(')) + 1);
    // A description may hold parentheses itself: "Tagged Image File (TIFF) (*.tif;*.tiff)" is
    // first cut to "TIFF) (*.tif;*.tiff)", then here to "*.tif;*.tiff)".
    if (const qsizetype open = text.indexOf(QLatin1Char('(')); open >= 0)
        text.remove(0, open + 1);
    text.chop(1);
    return text + QStringLiteral(";*.lnk");
}

QStringList FilterExtensions(const QStringList& entries)
{
    QStringList extensions;
    for (const QString& entry : entries) {
        QString masks = ListFilterOfEntry(entry);
        for (const QString& part : masks.split(QLatin1Char(';'))) {
            const QString mask = part.trimmed();
            if (!mask.startsWith(QLatin1String("*.")) || mask.size() < 3)
                continue;
            const QString ext = mask.mid(1).toUpper();
            // Wildcards such as "*.*" would name no real extension, and .LNK is in every list
            // filter because ListFilterOfEntry appends it.
            if (ext.contains(QLatin1Char('*')) || ext.contains(QLatin1Char('?')) || ext == QLatin1String(".LNK"))
                continue;
            if (!extensions.contains(ext))
                extensions << ext;
        }
    }
    return extensions;
}

QStringList BuiltInDrawingExtensions()
{
    QStringList extensions
        = QStringLiteral(".JPEG.JPG.PDF.EPS.TIFF.CALS.PLN.DRW.PLT.DXF.DWG.DWF.CGM.HPG.BMP.WMF.PNG.CMP")
              .split(QLatin1Char('.'), Qt::SkipEmptyParts);
    for (QString& ext : extensions)
        ext.prepend(QLatin1Char('.'));
    extensions << QStringLiteral(".TIF") << QStringLiteral(".CAL");
    return extensions;
}

// The offered extensions must be upper case with a leading dot, as FilterExtensions returns them,
// because contains compares exactly.
bool IsDrawingFileName(const QString& fileName, const QStringList& offered)
{
    const QString ext = extractFileExt(fileName).toUpper();
    if (ext.size() < 2)
        return false;
    static const QStringList builtIn = BuiltInDrawingExtensions();
    return builtIn.contains(ext) || offered.contains(ext);
}

bool IsNeverPreviewedFileName(const QString& fileName)
{
    // Upper-casing lets "setup.Exe" match.
    const QString ext = extractFileExt(fileName).toUpper();
    return ext == QLatin1String(".LNK") || ext == QLatin1String(".URL") || ext == QLatin1String(".EXE")
        || ext == QLatin1String(".DLL");
}

} // namespace zorvex

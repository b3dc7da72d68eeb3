// Arbitrary text as a drawing entry line: reading never crashes, the rewritten line always has the
// 43 fields after its key, and a second rewrite changes nothing more.
#include "takeoff_model/drawing_entry.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace zorvex;

namespace {

QString reread(const QString& line)
{
    TKroDrawingEntry entry;
    ParseDrawingEntryLine(line, entry);
    return MakeDrawingEntryLine(entry, entry.DrawingIndex);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TKroDrawingEntry entry;
    ParseDrawingEntryLine(text, entry);
    const QString first = MakeDrawingEntryLine(entry, entry.DrawingIndex);
    const qsizetype keyLength = MakeDrawingEntryKey(entry.FileName, entry.Page, entry.PathIdx).size();
    if (first.mid(keyLength + 1).count(u',') != 42 || first.contains(u'\n') || first.contains(u'\r'))
        std::abort();
    const QString second = reread(first);
    if (reread(second) != second)
        std::abort();

    DrawingEntryField(text, static_cast<int>(size % 50));
    ReplaceDrawingEntryField(text, static_cast<int>(size % 45), text.left(12));
    ReplaceDrawingEntryKey(text, QStringLiteral("k.pdf,1,2"));
    return 0;
}

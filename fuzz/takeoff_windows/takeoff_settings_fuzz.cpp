// Arbitrary bytes as the control's settings file, read by the takeoff windows: the generic and
// on-screen keys of section "Main" and the keyboard shortcuts. Nothing crashes, and every value
// read is in its range or its default; a shortcut is the designed one or a valid shortcut.
#include "foundation/pos_saver.h"
#include "foundation/shortcut_text.h"
#include "takeoff_windows/takeoff_settings.h"

#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace zorvex;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Reads one section through a saver that lives only for this call. The callback holds f by
// reference, which is fine because Restore runs before f goes out of scope. The owner is declared
// first and so destroyed last; a QObject parent destroyed earlier would try to delete a child that
// lives on the stack.
template <typename F> void restore(const QString& file, const QString& section, F&& f)
{
    QObject owner;
    TKroSaver saver(&owner);
    saver.SetIniName(file);
    saver.SetIniSection(section);
    saver.Restoring = [&](TKroSaver* s) { f(*s); };
    saver.Restore();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One directory serves the whole run and is removed at exit. Every input overwrites the same
    // file.
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Zorvex.ini"));
    {
        // The inner scope closes the file, which flushes it, before the saver reads it. If it
        // cannot be opened, the input is skipped and not treated as a failure.
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        out.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    TKroDigCtrlSettings generic;
    TKroOSTakeoffSettings onScreen;
    restore(file, QStringLiteral("Main"), [&](TKroSaver& s) {
        generic.Restore(s, 96);
        onScreen.Restore(s, QStringLiteral("/drawings"), true);
    });
    require(generic.SelectionColor <= 0xFFFFFF);
    require(generic.LastScreenPixelsPerInch > 0 && generic.LastScreenPixelsPerInch <= 10000);
    require(onScreen.SnapAngle >= 0 && onScreen.SnapAngle <= 3);
    require(onScreen.SnapGrid >= 0 && onScreen.SnapGrid <= 4);
    require(onScreen.TakeoffPointSound >= 0 && onScreen.TakeoffPointSound <= 8);
    require(onScreen.CheckedCursor() >= 1 && onScreen.CheckedCursor() <= 3);
    require(onScreen.CursorStyle() >= 0 && onScreen.CursorStyle() <= 2);

    // Serves both as the starting values and as the reference for the checks below, so its order
    // must match the shortcuts list. Entry 3 is 0, meaning no shortcut.
    const TShortCut designed[] = { ShortCut(0x0D, false, false, false), ShortCut(0x08, false, false, false),
        ShortCut('A', false, false, true), 0, ShortCut(0x73, false, false, true) };
    std::vector<TKroShortcutSetting> shortcuts = {
        { QStringLiteral("&Close Area/End Line"), 0, true, designed[0] },
        { QStringLiteral("&Delete Last Point"), 0, true, designed[1] },
        { QStringLiteral("Arc"), 0, true, designed[2] },
        { QStringLiteral("Delete &All Points"), 0, true, designed[3] },
        { QStringLiteral("E&xit (Cancel)"), -1, true, designed[4] },
    };
    restore(file, QStringLiteral("Keyboard Shortcuts"), [&](TKroSaver& s) { RestoreShortcuts(s, shortcuts); });
    for (std::size_t i = 0; i < shortcuts.size(); ++i) {
        const TShortCut value = shortcuts[i].ShortCut;
        // An unusable stored value must therefore leave the designed shortcut in place.
        require(value == designed[i] || IsValidShortCut(value));
    }
    // Stricter than the loop: even a valid shortcut in the file must not replace this one, the
    // only entry built with -1.
    require(shortcuts[4].ShortCut == designed[4]);
    return 0;
}

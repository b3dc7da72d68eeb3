/*
 * Moves two groups of window settings and a list of keyboard shortcuts between a TKroSaver and
 * plain members. The Restore methods read each key with a default and check the ranges of numbers,
 * while the Save methods write the members without checking them. The key texts are the only link
 * between the two directions, so a key changed on one side alone is no longer found. Nothing is
 * applied to a window here.
 */
#include "takeoff_windows/takeoff_settings.h"

#include "foundation/pos_saver.h"

namespace zorvex {

namespace {

// Last is itself allowed. A value outside the range becomes 0, not the nearest bound: with Last =
// 3 a stored 4 reads as 0.
int restoreIndex(TKroSaver& Saver, const QString& Key, int Last)
{
    const int value = Saver.restoreInteger(Key, 0);
    return value >= 0 && value <= Last ? value : 0;
}

} // namespace

void TKroDigCtrlSettings::Restore(TKroSaver& Saver, int ScreenPixelsPerInch)
{
    const int ppi = Saver.restoreInteger(QStringLiteral("Last Screen Pixels per Inch"), ScreenPixelsPerInch);
    // A stored value that is zero, negative or above 10000 is replaced by the current screen's
    // resolution.
    LastScreenPixelsPerInch = ppi > 0 && ppi <= 10000 ? ppi : ScreenPixelsPerInch;
    CompressPDF = Saver.restoreBool(QStringLiteral("Compress PDF Files"), false);
    PrintStyle_2nd = Saver.restoreBool(QStringLiteral("Print Styles 2nd Page"), false);
    ShareStyles = Saver.restoreBool(QStringLiteral("Share Styles"), false);
    // ShareStyles has to be read first because it supplies the default: with no stored key,
    // writing is allowed only when styles are not shared.
    AllowWriting = Saver.restoreBool(QStringLiteral("Allow Writing"), !ShareStyles);
    ShowStylePalette = Saver.restoreBool(QStringLiteral("Show Style Panel"), false);
    AutoHideStylePalette = Saver.restoreBool(QStringLiteral("Auto Hide Style Palette"), true);
    ShowStyleLegend = Saver.restoreBool(QStringLiteral("Show Style Legend"), false);
    ShowRoundingToolbar = Saver.restoreBool(QStringLiteral("Show Rounding Toolbar"), false);
    ShowAllTakeoffs = Saver.restoreBool(QStringLiteral("Show All Takeoffs"), true);
    const int color = Saver.restoreInteger(QStringLiteral("Selection Color"), int(DefaultSelectionColor));
    // Only 24-bit colours pass. The range is tested on the int, before the conversion to TColor,
    // so a negative number is caught too.
    SelectionColor = color >= 0 && color <= 0xFFFFFF ? TColor(color) : DefaultSelectionColor;
}

// The resolution written is the argument; the member LastScreenPixelsPerInch still holds what
// Restore read.
void TKroDigCtrlSettings::Save(TKroSaver& Saver, int ScreenPixelsPerInch) const
{
    Saver.saveInteger(QStringLiteral("Last Screen Pixels per Inch"), ScreenPixelsPerInch);
    Saver.saveBool(QStringLiteral("Compress PDF Files"), CompressPDF);
    Saver.saveBool(QStringLiteral("Print Styles 2nd Page"), PrintStyle_2nd);
    Saver.saveBool(QStringLiteral("Share Styles"), ShareStyles);
    Saver.saveBool(QStringLiteral("Allow Writing"), AllowWriting);
    Saver.saveBool(QStringLiteral("Show Style Panel"), ShowStylePalette);
    Saver.saveBool(QStringLiteral("Auto Hide Style Palette"), AutoHideStylePalette);
    Saver.saveBool(QStringLiteral("Show Style Legend"), ShowStyleLegend);
    Saver.saveBool(QStringLiteral("Show Rounding Toolbar"), ShowRoundingToolbar);
    Saver.saveBool(QStringLiteral("Show All Takeoffs"), ShowAllTakeoffs);
    Saver.saveInteger(QStringLiteral("Selection Color"), int(SelectionColor));
}

// Touches two keys only, so other members changed since the last Save are not stored by it.
void TKroDigCtrlSettings::SavePrintSettings(TKroSaver& Saver) const
{
    Saver.saveBool(QStringLiteral("Print Meta Files"), false);
    Saver.saveBool(QStringLiteral("Print Styles 2nd Page"), PrintStyle_2nd);
}

// Testing from 3 down lets the highest flag win: Cursor1 and Cursor2 set with Cursor3 clear give
// 2. The result stays within 1 to 3, which Save needs to write one cursor as checked.
int TKroOSTakeoffSettings::CheckedCursor() const
{
    if (Cursor3)
        return 3;
    if (Cursor2)
        return 2;
    if (Cursor1)
        return 1;
    return 3;
}

int TKroOSTakeoffSettings::CursorStyle() const
{
    switch (CheckedCursor()) {
    case 2:
        return 1;
    case 3:
        return 2;
    default:
        return 0;
    }
}

void TKroOSTakeoffSettings::Restore(
    TKroSaver& Saver, const QString& DefaultDrawingFilePath, bool DefaultShowViewToolbar)
{
    ShowSnapToolbar = Saver.restoreBool(QStringLiteral("Show Snap Toolbar"), false);
    ShowViewToolbar = Saver.restoreBool(QStringLiteral("Show View Toolbar"), DefaultShowViewToolbar);
    // The last argument is the highest index accepted. A further choice needs it raised, or that
    // choice would be saved but read back as 0.
    SnapAngle = restoreIndex(Saver, QStringLiteral("Snap Angle"), 3);
    SnapGrid = restoreIndex(Saver, QStringLiteral("Snap Grid"), 4);
    ScrollBars = Saver.restoreBool(QStringLiteral("Scroll Bars"), true);
    Cursor1 = Saver.restoreBool(QStringLiteral("Cursor 1"), false);
    Cursor2 = Saver.restoreBool(QStringLiteral("Cursor 2"), false);
    // This defaults to true and outranks the other two, so Cursor 1 or Cursor 2 takes effect only
    // when Cursor 3 is stored as false.
    Cursor3 = Saver.restoreBool(QStringLiteral("Cursor 3"), true);
    PromptForScale = Saver.restoreBool(QStringLiteral("Prompt for Scale"), true);
    ShowClosePrompt = Saver.restoreBool(QStringLiteral("Show Close Save Prompt"), true);
    AlwaysSaveChanges = Saver.restoreBool(QStringLiteral("Always Save Changes"), false);
    DrawingFilePath = Saver.restoreString(QStringLiteral("Drawing File Path"), DefaultDrawingFilePath);
    // The key has to match the one in Save letter for letter, double i included; altering it would
    // leave values already stored unread.
    MultiPreview = Saver.restoreBool(QStringLiteral("Multiiple Drawing Preview"), false);
    SuppressAcrobat = Saver.restoreBool(QStringLiteral("Suppress Acrobat Messages"), false);
    SuppressAcceptDrawing = Saver.restoreBool(QStringLiteral("Suppress Accept Drawing Dialog"), false);
    SuppressScaleMessage = Saver.restoreBool(QStringLiteral("Suppress Print Scale Warning"), false);
    TakeoffViewSelection = Saver.restoreBool(QStringLiteral("Takeoff View Selection"), false);
    TakeoffPointSound = restoreIndex(Saver, QStringLiteral("Takeoff Point Sound"), 8);
    TakeoffSoundFile = Saver.restoreString(QStringLiteral("Takeoff Sound File"), QString());
}

void TKroOSTakeoffSettings::Save(TKroSaver& Saver) const
{
    // Resolved once, so exactly one of the three keys is written as true even if several flags or
    // none are set. The false ones are needed too, since a missing Cursor 3 reads as true.
    const int cursor = CheckedCursor();
    Saver.saveBool(QStringLiteral("Scroll Bars"), ScrollBars);
    Saver.saveBool(QStringLiteral("Cursor 1"), cursor == 1);
    Saver.saveBool(QStringLiteral("Cursor 2"), cursor == 2);
    Saver.saveBool(QStringLiteral("Cursor 3"), cursor == 3);
    Saver.saveBool(QStringLiteral("Prompt for Scale"), PromptForScale);
    Saver.saveBool(QStringLiteral("Show Snap Toolbar"), ShowSnapToolbar);
    Saver.saveBool(QStringLiteral("Show View Toolbar"), ShowViewToolbar);
    Saver.saveInteger(QStringLiteral("Snap Angle"), SnapAngle);
    Saver.saveInteger(QStringLiteral("Snap Grid"), SnapGrid);
    Saver.saveBool(QStringLiteral("Show Close Save Prompt"), ShowClosePrompt);
    Saver.saveBool(QStringLiteral("Always Save Changes"), AlwaysSaveChanges);
    Saver.saveString(QStringLiteral("Drawing File Path"), DrawingFilePath);
    Saver.saveBool(QStringLiteral("Multiiple Drawing Preview"), MultiPreview);
    Saver.saveBool(QStringLiteral("Suppress Acrobat Messages"), SuppressAcrobat);
    Saver.saveBool(QStringLiteral("Suppress Accept Drawing Dialog"), SuppressAcceptDrawing);
    Saver.saveBool(QStringLiteral("Suppress Print Scale Warning"), SuppressScaleMessage);
    Saver.saveBool(QStringLiteral("Takeoff View Selection"), TakeoffViewSelection);
    Saver.saveInteger(QStringLiteral("Takeoff Point Sound"), TakeoffPointSound);
    Saver.saveString(QStringLiteral("Takeoff Sound File"), TakeoffSoundFile);
}

// Each element has to hold its designed shortcut on entry, because that is the fallback handed to
// RestoreShortCut.
void RestoreShortcuts(TKroSaver& Saver, std::vector<TKroShortcutSetting>& Shortcuts)
{
    for (TKroShortcutSetting& s : Shortcuts) {
        if (!s.Stored())
            continue;
        // -1 is also the default for a missing key, so both cases leave ShortCut untouched.
        const int stored = Saver.restoreInteger(s.Key(), -1);
        if (stored != -1)
            s.ShortCut = RestoreShortCut(stored, s.ShortCut);
    }
}

// Skipped actions leave a key written earlier as it was. Keys come from the caption alone, so of
// two actions with the same caption the later one in the list overwrites the other.
void SaveShortcuts(TKroSaver& Saver, const std::vector<TKroShortcutSetting>& Shortcuts)
{
    for (const TKroShortcutSetting& s : Shortcuts) {
        if (s.Stored())
            Saver.saveInteger(s.Key(), s.ShortCut);
    }
}

} // namespace zorvex

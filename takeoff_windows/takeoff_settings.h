#pragma once

#include "foundation/shortcut_text.h"
#include "platform/core/win_color.h"

#include <QString>

#include <vector>

namespace zorvex {

class TKroSaver;

// The generic takeoff window's keys of its settings section (the control gives it "Main"), read
// into plain values that the window then applies. Values out of range read as their defaults.
struct TKroDigCtrlSettings {
    static constexpr TColor DefaultSelectionColor = 16776960; // aqua

    int LastScreenPixelsPerInch = 96;
    bool CompressPDF = false;
    bool PrintStyle_2nd = false;
    bool ShareStyles = false;
    bool AllowWriting = true;
    bool ShowStylePalette = false;
    bool AutoHideStylePalette = true;
    bool ShowStyleLegend = false;
    bool ShowRoundingToolbar = false;
    bool ShowAllTakeoffs = true;
    TColor SelectionColor = DefaultSelectionColor;

    // Inside the saver's Restoring event (or with its store open).
    void Restore(TKroSaver& Saver, int ScreenPixelsPerInch);
    // "Last Screen Pixels per Inch" takes the screen's current value.
    void Save(TKroSaver& Saver, int ScreenPixelsPerInch) const;
    // After printing: "Print Meta Files" (always off) and "Print Styles 2nd Page".
    void SavePrintSettings(TKroSaver& Saver) const;
};

// The on-screen takeoff window's keys, after the generic ones.
struct TKroOSTakeoffSettings {
    bool ShowSnapToolbar = false;
    bool ShowViewToolbar = true;
    int SnapAngle = 0;
    int SnapGrid = 0;
    bool ScrollBars = true;
    bool Cursor1 = false;
    bool Cursor2 = false;
    bool Cursor3 = true;
    bool PromptForScale = true;
    bool ShowClosePrompt = true;
    bool AlwaysSaveChanges = false;
    QString DrawingFilePath;
    bool MultiPreview = false;
    bool SuppressAcrobat = false;
    bool SuppressAcceptDrawing = false;
    bool SuppressScaleMessage = false;
    bool TakeoffViewSelection = false;
    int TakeoffPointSound = 0;
    QString TakeoffSoundFile;

    // The cursor action left checked after reading the three keys in order (each checked one
    // unchecks the others): 1 "Cross/Box", 2 "Shadow Cross", 3 "Thin Cross", which also stands when
    // none is set.
    int CheckedCursor() const;
    // The CursorStyle of the checked cursor: 1 Shadow Cross, 2 Thin Cross, 0 Cross/Box.
    int CursorStyle() const;

    void Restore(TKroSaver& Saver, const QString& DefaultDrawingFilePath, bool DefaultShowViewToolbar);
    void Save(TKroSaver& Saver) const;
};

// Screens at least this wide show the View toolbar when the settings do not say.
constexpr int ViewToolbarScreenWidth = 1280;

// One action's keyboard shortcut in section "Keyboard Shortcuts": the key is the caption with its
// ampersands and " Shortcut". Only actions with a tag from 0 to 999 that are visible take part.
struct TKroShortcutSetting {
    QString Caption;
    int Tag = 0;
    bool Visible = true;
    TShortCut ShortCut = 0;

    bool Stored() const { return Tag >= 0 && Tag <= 999 && Visible; }
    QString Key() const { return Caption + QStringLiteral(" Shortcut"); }
};
// A stored value of -1, a missing key and a value that is no shortcut keep the designed shortcut.
void RestoreShortcuts(TKroSaver& Saver, std::vector<TKroShortcutSetting>& Shortcuts);
void SaveShortcuts(TKroSaver& Saver, const std::vector<TKroShortcutSetting>& Shortcuts);

} // namespace zorvex

#pragma once

#include "foundation/adv_base_dialog.h"
#include "foundation/adv_combo_box.h"
#include "foundation/adv_edit.h"
#include "foundation/adv_label.h"
#include "takeoff_model/kro_screen_const.h"

#include <QFont>
#include <QRect>
#include <QStringList>

class QPlainTextEdit;

namespace zorvex {

class TKroAdvColorLookup;
class TSelectColorDlg;

// Pen styles of a comment's box; psClear (no line) shows and returns Solid.
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

// "Comment Properties": the comment's text, font, box line style, width and (for drawing comments)
// colour, and the box it will take at the current zoom.
class TdlgAdvAnnotate : public TdlgAdvBasePanelNP {
    Q_OBJECT
public:
    explicit TdlgAdvAnnotate(QWidget* parent = nullptr);

    QPlainTextEdit* memAnnotate = nullptr;
    TKroAdvGroupBox* gbStyle = nullptr;
    TKroAdvLabel* lblLineStyle = nullptr;
    TKroAdvComboBox* cmbLineStyle = nullptr;
    TKroAdvLabel* lblLineWidth = nullptr;
    TKroAdvSpinEdit* seLineWidth = nullptr;
    TKroAdvLabel* lblColor = nullptr;
    TKroAdvColorLookup* cmbLineColor = nullptr;
    TKroAdvLabel* lblText = nullptr;
    TKroAdvGlowButton* btnFont = nullptr;
    TKroAdvGlowButton* btnHelp = nullptr;

    // The comment font; the memo shows it at 12 points.
    const TKroFont& AnnotateFont() const { return annotateFont_; }
    void SetAnnotateFont(const TKroFont& value);
    TColor LineColor() const { return lineColor_; }
    void SetLineColor(TColor value);
    int LineStyle() const;
    void SetLineStyle(int value);
    int LineWidth() const;
    void SetLineWidth(int value);
    bool TakeoffCell() const { return takeoffCell_; }
    void SetTakeoffCell(bool value);
    QString Text() const;
    void SetText(const QString& value);
    double Zoom = 1;
    void SetSelectColorDlg(TSelectColorDlg* value);
    void SetShowHelpButton(bool value);

    // The box the comment takes around its anchor, as the drawing shows it: the text in the
    // comment font at its zoomed size grown by the line width and 2, or at small sizes the
    // unzoomed text scaled.
    QRect AnnotateRect() const;

    // What confirming the font dialog does: an unusable face is refused with a message.
    void FontChosen(const QFont& Font, TColor Color);
    // Opens the font dialog.
    void FontClick();

    void done(int r) override;

protected:
    void LayoutPanels() override;
    void showEvent(QShowEvent* event) override;

private:
    void applyMemoFont();

    TKroFont annotateFont_;
    TColor lineColor_ = 0;
    bool takeoffCell_ = false;
};

// Keeps a comment's properties between runs and runs "Comment Properties".
class TKroAdvAnnotateDlg : public TKroAdvBasePanelDlgNP {
public:
    explicit TKroAdvAnnotateDlg(QWidget* owner = nullptr);

    bool ShowHelpButton = true;
    QStringList Lines;
    TColor LineColor = 0;
    bool TakeoffCell = false;
    TKroFont AnnotationFont;
    int LineWidth = 1;
    int LineStyle = psSolid;
    double Zoom = 1;
    TSelectColorDlg* SelectColorDlg = nullptr;

    QRect AnnotateRect() const { return annotateRect_; }
    QString Text() const { return Lines.join(QStringLiteral("\r\n")); }
    void SetText(const QString& value);
    int Count() const { return int(Lines.size()); }
    QString Line(int i) const { return i >= 0 && i < Count() ? Lines[i] : QString(); }
    void Clear() { Lines.clear(); }
    void Append(const QString& value) { Lines << value; }
    QString FontInfo() const { return FontToString(AnnotationFont); }
    void SetFontInfo(const QString& value);

    TdlgAdvAnnotate* Dialog() const { return static_cast<TdlgAdvAnnotate*>(Form()); }
    void InitDialog() override;
    bool Execute() override;

private:
    QRect annotateRect_;
};

} // namespace zorvex

/*
 * Shows the window in which a comment's text, font, line style, width and colour are edited, and
 * carries the values in and out. TKroAdvAnnotateDlg holds them between runs: Execute makes a
 * TdlgAdvAnnotate, InitDialog fills it, and after OK the values are read back before the form is
 * released. Within the window, SetLineColor gives the line and the font one colour, and
 * applyMemoFont brings a changed font or colour to the memo.
 */
#include "takeoff_model/adv_annotate_dlg.h"

#include "foundation/adv_color_lookup.h"
#include "foundation/draw_primitives.h"
#include "foundation/qt_color.h"
#include "platform/core/number_text.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetricsF>
#include <QPlainTextEdit>

#include <algorithm>

namespace zorvex {

namespace {

// The size is a separate argument because the memo shows the font at 12 points while the font
// dialog gets the real size. Sizes below 1 become 1, and an empty name becomes Arial.
QFont toQFont(const TKroFont& f, int pointSize)
{
    QFont font(f.Name.isEmpty() ? QStringLiteral("Arial") : f.Name);
    font.setPointSize(qMax(1, pointSize));
    font.setBold(f.Style.Bold);
    font.setItalic(f.Style.Italic);
    font.setUnderline(f.Style.Underline);
    font.setStrikeOut(f.Style.StrikeOut);
    return font;
}

TKroFont fromQFont(const QFont& font, TColor color)
{
    TKroFont f;
    f.Name = font.family();
    // pointSize() is -1 for a font whose size was set in pixels; 12 is used then.
    f.Size = font.pointSize() > 0 ? font.pointSize() : 12;
    f.Color = color;
    f.Style.Bold = font.bold();
    f.Style.Italic = font.italic();
    f.Style.Underline = font.underline();
    f.Style.StrikeOut = font.strikeOut();
    return f;
}

} // namespace

TdlgAdvAnnotate::TdlgAdvAnnotate(QWidget* parent)
    : TdlgAdvBasePanelNP(parent)
{
    setObjectName(QStringLiteral("dlgAdvAnnotate"));
    setWindowTitle(QStringLiteral("Comment Properties"));
    SetBorderStyle(bsSizeable);
    SetButtonPanelAlign(alBottom, 48);
    memAnnotate = new QPlainTextEdit(pnlDlgMain);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(12);
    memAnnotate->setFont(tahoma);
    gbStyle = new TKroAdvGroupBox(pnlDlgMain);
    lblLineStyle = new TKroAdvLabel(QStringLiteral("Line Style:"), gbStyle);
    cmbLineStyle = new TKroAdvComboBox(gbStyle);
    cmbLineStyle->setToolTip(QStringLiteral("Select Line Style"));
    // The order must match TPenStyle from psSolid to psDashDotDot, since the list index is used as
    // the style number.
    cmbLineStyle->addItems({ "Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot" });
    lblLineWidth = new TKroAdvLabel(QStringLiteral("Line Width:"), gbStyle);
    seLineWidth = new TKroAdvSpinEdit(gbStyle);
    seLineWidth->setRange(1, 8);
    lblColor = new TKroAdvLabel(QStringLiteral("Color:"), gbStyle);
    cmbLineColor = new TKroAdvColorLookup(gbStyle);
    cmbLineColor->OnChange = [this](TSender) { SetLineColor(cmbLineColor->SelectedColor()); };
    lblText = new TKroAdvLabel(QStringLiteral("Text:"), gbStyle);
    btnFont = new TKroAdvGlowButton(QStringLiteral("Font..."), gbStyle);
    btnFont->setAutoDefault(false);
    connect(btnFont, &QPushButton::clicked, this, [this] { FontClick(); });
    btnHelp = new TKroAdvGlowButton(QStringLiteral("Help"), pnlButtons);
    btnHelp->resize(btnOK->size());
    btnHelp->setAutoDefault(false);
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        bool callHelp = false;
        FormHelp(HelpContext(), callHelp);
    });
    setTabOrder(btnOK, btnCancel);
    resize(ScaleToScreen(340), ScaleToScreen(360));
    LayoutPanels();
}

void TdlgAdvAnnotate::LayoutPanels()
{
    TdlgAdvBasePanelNP::LayoutPanels();
    // btnHelp is the last widget the constructor makes, so while it is null some of the others may
    // not exist yet.
    if (!btnHelp)
        return;
    btnHelp->move(ScaleToScreen(8), btnOK->y());
    const int m = ScaleToScreen(8);
    const int line = ScaleToScreen(24);
    const QRect main = pnlDlgMain->contentsRect();
    // Three rows and four gaps. With rows of 24, margins of 8 and a main panel 300 high, the group
    // is 104 high and starts at 188, while the memo runs from 8 to 180.
    const int groupHeight = 3 * line + 4 * m;
    memAnnotate->setGeometry(m, m, main.width() - 2 * m, main.height() - groupHeight - 3 * m);
    gbStyle->setGeometry(m, main.height() - groupHeight - m, main.width() - 2 * m, groupHeight);
    const QRect inner = gbStyle->contentsRect();
    const int half = inner.width() / 2;
    lblLineStyle->setGeometry(inner.left() + m, inner.top() + m, half - 2 * m, line);
    lblLineWidth->setGeometry(inner.left() + half, inner.top() + m, half - m, line);
    const int fieldWidth = half - 2 * m;
    cmbLineStyle->setGeometry(inner.left() + m, inner.top() + m + line, fieldWidth, line);
    seLineWidth->setGeometry(inner.left() + half, inner.top() + m + line, fieldWidth, line);
    const int third = inner.top() + 2 * m + 2 * line;
    const int fontWidth = ScaleToScreen(80);
    // For a takeoff cell the button is centred in the right-hand column, else it ends at the
    // column's right edge. In a column 134 wide, a button of 80 starts 27 or 54 from the left.
    if (takeoffCell_)
        btnFont->setGeometry(inner.left() + half + (fieldWidth - fontWidth) / 2, third, fontWidth, line);
    else
        btnFont->setGeometry(inner.left() + half + fieldWidth - fontWidth, third, fontWidth, line);
    const int textWidth = lblText->sizeHint().width();
    // The row is placed from right to left: button, text label, then the colour field in the room
    // left over. Each step uses the x() of the one before, so the order matters.
    lblText->setGeometry(btnFont->x() - textWidth - m / 2, third, textWidth, line);
    const int colorLabel = lblColor->sizeHint().width() + m / 2;
    lblColor->setGeometry(inner.left() + m, third, colorLabel, line);
    const int colorLeft = inner.left() + m + colorLabel;
    cmbLineColor->setGeometry(colorLeft, third, qMax(ScaleToScreen(40), lblText->x() - m - colorLeft), line);
}

void TdlgAdvAnnotate::showEvent(QShowEvent* event)
{
    TdlgAdvBasePanelNP::showEvent(event);
    setMinimumSize(ScaleToScreen(340), ScaleToScreen(360));
    LayoutPanels();
    memAnnotate->setFocus();
}

void TdlgAdvAnnotate::applyMemoFont()
{
    memAnnotate->setFont(toQFont(annotateFont_, 12));
    // A QFont has no colour, so the text colour has to go in through the palette.
    QPalette pal = memAnnotate->palette();
    pal.setColor(QPalette::Text, toQColor(lineColor_));
    memAnnotate->setPalette(pal);
}

void TdlgAdvAnnotate::SetAnnotateFont(const TKroFont& value)
{
    annotateFont_ = value;
    applyMemoFont();
}

void TdlgAdvAnnotate::SetLineColor(TColor value)
{
    lineColor_ = value;
    annotateFont_.Color = value;
    applyMemoFont();
    // A pick in the colour field comes here through OnChange with that colour already selected;
    // the test keeps it from being selected again.
    if (cmbLineColor->SelectedColor() != value)
        cmbLineColor->SetSelection(value, QString());
}

int TdlgAdvAnnotate::LineStyle() const
{
    return qMax(0, cmbLineStyle->currentIndex());
}

void TdlgAdvAnnotate::SetLineStyle(int value)
{
    cmbLineStyle->setCurrentIndex(value >= psDash && value <= psDashDotDot ? value : 0);
}

int TdlgAdvAnnotate::LineWidth() const
{
    return seLineWidth->value();
}

void TdlgAdvAnnotate::SetLineWidth(int value)
{
    // A width out of range is replaced, not clamped: 12 gives 2, not 8.
    seLineWidth->setValue(value >= 1 && value <= 8 ? value : 2);
}

void TdlgAdvAnnotate::SetTakeoffCell(bool value)
{
    takeoffCell_ = value;
    if (value)
        applyMemoFont();
    lblColor->setVisible(!value);
    cmbLineColor->setVisible(!value);
    LayoutPanels();
}

QString TdlgAdvAnnotate::Text() const
{
    return memAnnotate->toPlainText();
}

void TdlgAdvAnnotate::SetText(const QString& value)
{
    memAnnotate->setPlainText(value);
}

void TdlgAdvAnnotate::SetSelectColorDlg(TSelectColorDlg* value)
{
    cmbLineColor->SetSelectColorDialog(value);
}

void TdlgAdvAnnotate::SetShowHelpButton(bool value)
{
    btnHelp->setVisible(value);
}

QRect TdlgAdvAnnotate::AnnotateRect() const
{
    const QString text = Text();
    // The font size is taken as pixels here, not points. At size 12 and zoom 0.4, z is 4 and the
    // unzoomed branch runs; at zoom 1.5 it is 18 and the first branch does.
    const int z = truncToInt(annotateFont_.Size * Zoom);
    const auto measure = [&text](const TKroFont& f, int pixels) {
        QFont font(GPFontFamily(f.Name));
        font.setPixelSize(std::clamp(pixels, 1, 2000));
        font.setBold(f.Style.Bold);
        font.setItalic(f.Style.Italic);
        return QFontMetricsF(font).boundingRect(QRectF(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    };
    if (z >= 6) {
        const QRectF box = measure(annotateFont_, z);
        const int grow = LineWidth() + 2;
        // With line width 1, a text of 100 by 20 gives the corners (-3, -3) and (103, 23). QRect
        // counts the second corner as inside, so its width() is 107.
        return QRect(
            QPoint(-grow, -grow), QPoint(roundHalfEvenInt(box.width()) + grow, roundHalfEvenInt(box.height()) + grow));
    }
    const QRectF unzoomed = measure(annotateFont_, annotateFont_.Size);
    return QRect(
        QPoint(0, 0), QPoint(roundHalfEvenInt(unzoomed.width() * Zoom), roundHalfEvenInt(unzoomed.height() * Zoom)));
}

void TdlgAdvAnnotate::FontChosen(const QFont& Font, TColor Color)
{
    if (!QFontDatabase::hasFamily(Font.family())
        || !QFontDatabase::isScalable(Font.family(), QFontDatabase::styleString(Font))) {
        ShowDialogMessage(QStringLiteral("Annotation Font"),
            QStringLiteral("The selected font is not supported. Select a different font."), mtWarning, mbOKOnly, 0,
            mbOK);
        return;
    }
    // A takeoff cell keeps its line colour whatever Color is passed; otherwise the font and the
    // line both take Color.
    annotateFont_ = fromQFont(Font, takeoffCell_ ? lineColor_ : Color);
    if (!takeoffCell_)
        lineColor_ = Color;
    applyMemoFont();
    if (!takeoffCell_)
        cmbLineColor->SetSelection(lineColor_, QString());
    memAnnotate->setFocus();
}

void TdlgAdvAnnotate::FontClick()
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(
        &ok, toQFont(annotateFont_, annotateFont_.Size), this, QStringLiteral("Font"), QFontDialog::ScalableFonts);
    if (ok)
        FontChosen(chosen, lineColor_);
    else
        memAnnotate->setFocus();
}

// Only a text of no characters counts as empty: a lone blank or line break is kept as a comment.
void TdlgAdvAnnotate::done(int r)
{
    // An empty comment is no comment.
    if (r == mrOk && memAnnotate->toPlainText().isEmpty())
        r = mrCancel;
    TdlgAdvBasePanelNP::done(r);
}

// ---------------------------------------------------------------------------------------------

TKroAdvAnnotateDlg::TKroAdvAnnotateDlg(QWidget* owner)
    : TKroAdvBasePanelDlgNP(owner)
{
    Caption = QStringLiteral("Comment Properties");
}

void TKroAdvAnnotateDlg::SetText(const QString& value)
{
    // The pair "\r\n" stands first so that it counts as one break: "a\r\nb" gives two lines. An
    // empty text gives no lines rather than one empty line, so Count() is 0.
    Lines = value.isEmpty() ? QStringList() : value.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
}

void TKroAdvAnnotateDlg::SetFontInfo(const QString& value)
{
    if (!value.isEmpty())
        StringToFont(AnnotationFont, value);
}

void TKroAdvAnnotateDlg::InitDialog()
{
    TKroAdvBasePanelDlgNP::InitDialog();
    TdlgAdvAnnotate* form = Dialog();
    if (!form)
        return;
    form->Zoom = Zoom;
    form->SetText(Lines.join(u'\n'));
    form->SetShowHelpButton(ShowHelpButton);
    form->SetAnnotateFont(AnnotationFont);
    form->SetSelectColorDlg(SelectColorDlg);
    // Must come after SetAnnotateFont, because it overwrites the font's colour with the line
    // colour; in the other order the font's own colour would stay.
    form->SetLineColor(LineColor);
    form->SetTakeoffCell(TakeoffCell);
    form->SetLineStyle(LineStyle);
    form->SetLineWidth(LineWidth);
}

bool TKroAdvAnnotateDlg::Execute()
{
    SetForm(std::make_unique<TdlgAdvAnnotate>(Owner()));
    // Releases the form on every way out, an exception included, so a form pointer must not be
    // kept beyond Execute.
    struct Free {
        TKroAdvAnnotateDlg* dlg;
        ~Free() { dlg->ReleaseForm(); }
    } free { this };
    if (Execute_Int() != mrOk)
        return false;
    TdlgAdvAnnotate* form = Dialog();
    AnnotationFont = form->AnnotateFont();
    LineColor = form->LineColor();
    LineStyle = form->LineStyle();
    LineWidth = form->LineWidth();
    SetText(form->Text());
    // Measured while the form still exists, from its text, font, width and zoom. After a cancel
    // the earlier box stays.
    annotateRect_ = form->AnnotateRect();
    return true;
}

} // namespace zorvex

/*
 * Edits the pen of an annotation line and, in the arrow form, the comment an arrow belongs to and
 * one of eight start points on its box. SetCommentLines fills the combo and commentColors_ in step
 * and clears the association, so SetAssociatedComment has to come after it. The start point is
 * held by both udComment and pbComment->Location: a click in the picture reaches the up-down
 * through picked, and a click on the up-down reaches the picture through wrapLocation.
 */
#include "viewers/dlg_adv_line_style.h"

#include "foundation/qt_color.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QResizeEvent>

#include <cmath>

namespace zorvex {

namespace {
// layoutMain pins the arrow panel to the bottom at this height, and SetShowArrow takes the same
// amount off the dialog when the panel goes.
constexpr int ArrowPanelHeight = 190;
}

TKroArrowLocationBox::TKroArrowLocationBox(QWidget* AParent)
    : QWidget(AParent)
{
}

// The numbers start at the top left corner and run down the left side, along the bottom, up the
// right side and back along the top. A 240 by 80 client gives l 12, t 12, r 228 and b 68, so
// location 1 is (12, 40) and location 4 is (228, 68).
QPoint TKroArrowLocationBox::LocationPoint(const QRect& AClient, int ALocation)
{
    // Windows rectangle of the client area shrunk by 12: right and bottom are exclusive edges.
    const int l = AClient.left() + 12;
    const int t = AClient.top() + 12;
    const int r = AClient.left() + AClient.width() - 12;
    const int b = AClient.top() + AClient.height() - 12;
    switch (ALocation) {
    case 1:
        return { l, (t + b) / 2 };
    case 2:
        return { l, b };
    case 3:
        return { (l + r) / 2, b };
    case 4:
        return { r, b };
    case 5:
        return { r, (t + b) / 2 };
    case 6:
        return { r, t };
    case 7:
        return { (l + r) / 2, t };
    default:
        return { l, t };
    }
}

int TKroArrowLocationBox::NearestLocation(const QRect& AClient, const QPoint& APoint)
{
    int best = 0;
    // A negative value marks that nothing is measured yet, so location 0 is taken on the first
    // pass whatever its distance.
    double bestDistance = -1;
    for (int i = 0; i < 8; ++i) {
        const QPoint p = LocationPoint(AClient, i);
        const double dx = p.x() - APoint.x();
        const double dy = p.y() - APoint.y();
        const double d = std::sqrt(dx * dx + dy * dy);
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void TKroArrowLocationBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The same inset of 12 as in LocationPoint, so the red marker is centred on the drawn frame.
    // The marker reaches 8 pixels out from its centre and therefore fits inside the inset.
    const QRect r(12, 12, width() - 24, height() - 24);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    const QPoint c = LocationPoint(rect(), Location);
    p.setPen(QPen(Qt::red, 2));
    p.setBrush(Qt::white);
    p.drawRect(QRect(c.x() - 8, c.y() - 8, 16, 16));
}

void TKroArrowLocationBox::mousePressEvent(QMouseEvent* Event)
{
    LastMouseDown = Event->position().toPoint();
}

void TKroArrowLocationBox::mouseReleaseEvent(QMouseEvent* Event)
{
    // Releasing outside the picture cancels the click: Location stays and picked is not emitted.
    if (!rect().contains(Event->position().toPoint()))
        return;
    // The press point decides, not the release point, so dragging within the picture does not
    // change the choice.
    Location = NearestLocation(rect(), LastMouseDown);
    update();
    Q_EMIT picked(Location);
}

TdlgAdvLineStyle::TdlgAdvLineStyle(QWidget* AOwner)
    : TdlgAdvBasePanelNP(AOwner)
{
    setObjectName(QStringLiteral("dlgAdvLineStyle"));
    setWindowTitle(QStringLiteral("Arrow Properties"));
    SetBorderStyle(bsSizeable);
    SetINISection(QStringLiteral("Line Style Dialog"));
    PosSaver->SetUsePlacement(false);
    PosSaver->DefaultWidth = 332;
    PosSaver->DefaultHeight = 400;
    SetButtonPanelAlign(alBottom, 49);

    lblLine = new QLabel(QStringLiteral("Style:"), pnlDlgMain);
    lblLine->move(8, 16);
    cmbLineStyle = new TKroAdvComboBox(pnlDlgMain);
    cmbLineStyle->setGeometry(16, 35, 73, 21);
    cmbLineStyle->addItems({ QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot"),
        QStringLiteral("Dash Dot"), QStringLiteral("Dash Dot Dot") });
    cmbLineStyle->setCurrentIndex(-1);
    lblLineWidth = new QLabel(QStringLiteral("Width:"), pnlDlgMain);
    lblLineWidth->move(150, 16);
    seLineWidth = new TKroAdvSpinEdit(pnlDlgMain);
    seLineWidth->setGeometry(158, 35, 71, 21);
    seLineWidth->setMinimum(1);
    seLineWidth->setMaximum(8);
    seLineWidth->setValue(2);
    lblLineColor = new QLabel(QStringLiteral("Color:"), pnlDlgMain);
    lblLineColor->move(8, 62);
    cmbLineColor = new TKroAdvColorLookup(pnlDlgMain);
    cmbLineColor->setGeometry(16, 81, 213, 21);

    pnlArrow = new TKroAdvGroupBox(pnlDlgMain);
    pnlArrow->SetBorderVisible(false);
    cbAssociate = new TKroAdvOfficeCheckBox(QStringLiteral("Attach Arrow to Comment"), pnlArrow);
    cbAssociate->setGeometry(8, 1, 201, 17);
    cbAssociate->setChecked(true);
    Label1 = new QLabel(QStringLiteral("Select Comment:"), pnlArrow);
    Label1->move(8, 26);
    Label1->hide();
    cmbComment = new TKroAdvComboBox(pnlArrow);
    cmbComment->setGeometry(16, 45, 289, 22);
    cmbComment->hide();
    Label2 = new QLabel(QStringLiteral("Arrow Start Postion:"), pnlArrow);
    Label2->move(8, 75);
    pbComment = new TKroArrowLocationBox(pnlArrow);
    pbComment->setGeometry(16, 94, 240, 80);
    udComment = new TKroAdvUpDown(pnlArrow);
    udComment->setGeometry(272, 120, 22, 41);
    // The range is one step wider than the locations 0..7 at both ends, so that a click can run
    // past an end and wrapLocation can see it.
    udComment->SetMin(-1);
    udComment->SetMax(8);
    udComment->SetPosition(0);

    // clicked and activated come from the user only. The setters can change the check box and the
    // combo without running these handlers, so SetAssociatedComment leaves the line colour alone.
    connect(cbAssociate, &QCheckBox::clicked, this, [this] { cbAssociateClick(); });
    connect(cmbComment, qOverload<int>(&QComboBox::activated), this, [this] { cmbCommentCloseUp(); });
    // The picture has already stored its own Location when picked arrives, so only the up-down
    // needs the number.
    connect(pbComment, &TKroArrowLocationBox::picked, this, [this](int location) { udComment->SetPosition(location); });
    udComment->OnClick = [this](QObject*, TUDBtnType) { udCommentClick(); };

    setMinimumSize(330, 400);
    resize(312, 370);
    UpdateLocationControls();
}

TdlgAdvLineStyle::~TdlgAdvLineStyle()
{
    commentLines_.clear();
    commentColors_.clear();
}

int TdlgAdvLineStyle::LineStyle() const
{
    // Nothing selected reads as solid: the caller's pen needs a style.
    return std::max(0, cmbLineStyle->currentIndex());
}

void TdlgAdvLineStyle::SetLineStyle(int Value)
{
    // -1 is ignored like other values out of range, so a chosen style cannot be cleared from here.
    if (Value >= 0 && Value < cmbLineStyle->count())
        cmbLineStyle->setCurrentIndex(Value);
}

void TdlgAdvLineStyle::SetLineWidth(int Value)
{
    if (Value >= 1 && Value <= 8)
        seLineWidth->setValue(Value);
}

void TdlgAdvLineStyle::SetLineColor(TColor Value)
{
    cmbLineColor->SetSelection(Value, QString());
}

void TdlgAdvLineStyle::SetShowArrow(bool Value)
{
    if (Value) {
        setWindowTitle(QStringLiteral("Arrow Properties"));
        pnlArrow->show();
        SetHelpContext(6450);
    } else {
        setWindowTitle(QStringLiteral("Annotation Line Properties"));
        // isHidden reads the panel's own flag, so this works before the dialog is on screen, and a
        // second call with false does not shrink the dialog again.
        if (!pnlArrow->isHidden()) {
            pnlArrow->hide();
            const int h = std::max(0, height() - ArrowPanelHeight);
            // The minimum has to drop before the resize, or the old one would hold the height. A
            // dialog 400 high goes to 210.
            setMinimumHeight(h);
            PosSaver->DefaultHeight = h;
            resize(width(), h);
        }
        SetHelpContext(6470);
    }
    layoutMain();
}

void TdlgAdvLineStyle::SetCommentLines(const QString& Value)
{
    commentColors_.clear();
    cmbComment->clear();
    // "\r\n" stands first in the pattern so that it counts as one break and not as two with an
    // empty line between. Empty lines inside the text stay as entries, which keeps the combo index
    // equal to the line index.
    commentLines_ = Value.isEmpty() ? QStringList() : Value.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (!commentLines_.isEmpty() && commentLines_.last().isEmpty())
        commentLines_.removeLast();
    cbAssociate->setChecked(false);
    cbAssociate->setEnabled(!commentLines_.isEmpty());
    for (const QString& line : commentLines_) {
        TColor colour = 0;
        QString text;
        ParseCommentLine(line, colour, text);
        commentColors_.push_back(colour);
        cmbComment->addItem(text);
        cmbComment->setItemData(cmbComment->count() - 1, toQColor(colour), Qt::ForegroundRole);
    }
    // Qt selects the first item added to an empty combo, so the selection is cleared again.
    cmbComment->setCurrentIndex(-1);
    Label1->setVisible(false);
    cmbComment->setVisible(false);
    UpdateLocationControls();
}

// Only the first comma splits the line: "255,Check, then sign" gives colour 255 and the text
// "Check, then sign". A line without a comma is read as a colour with no text.
void TdlgAdvLineStyle::ParseCommentLine(const QString& ALine, TColor& AColor, QString& AText)
{
    const int comma = ALine.indexOf(QLatin1Char(','));
    const QString colourText = comma < 0 ? ALine : ALine.left(comma);
    AText = comma < 0 ? QString() : ALine.mid(comma + 1);
    bool ok = false;
    const qlonglong value = colourText.trimmed().toLongLong(&ok);
    // A colour is a 32-bit value; anything else reads as no number.
    AColor = ok && value >= 0 && value <= 0xFFFFFFFFLL ? static_cast<TColor>(value) : 0;
}

void TdlgAdvLineStyle::SetAssociatedArrow(bool Value)
{
    cbAssociate->setChecked(Value);
    Label1->setVisible(Value && cbAssociate->isEnabled());
    // isVisibleTo asks whether the label would show if pnlArrow did. isVisible would be false for
    // as long as the dialog itself is not shown.
    cmbComment->setVisible(Label1->isVisibleTo(pnlArrow));
    UpdateLocationControls();
}

int TdlgAdvLineStyle::AssociatedComment() const
{
    // -1 also comes back when the box is checked but no comment is chosen; AssociatedArrow tells
    // the two cases apart.
    if (!cbAssociate->isChecked())
        return -1;
    return cmbComment->currentIndex();
}

void TdlgAdvLineStyle::SetAssociatedComment(int Value)
{
    // A negative value detaches the arrow. A value past the last comment leaves the box checked
    // with no comment selected.
    cbAssociate->setChecked(Value >= 0);
    if (cbAssociate->isChecked() && Value < cmbComment->count())
        cmbComment->setCurrentIndex(Value);
    else
        cmbComment->setCurrentIndex(-1);
    // An association set by the caller is shown with its comment and location.
    Label1->setVisible(cbAssociate->isChecked());
    cmbComment->setVisible(cbAssociate->isChecked());
    UpdateLocationControls();
}

void TdlgAdvLineStyle::SetAssociatedLocation(int Value)
{
    udComment->SetPosition(Value);
    pbComment->Location = udComment->Position();
    pbComment->update();
}

void TdlgAdvLineStyle::cbAssociateClick()
{
    const bool on = cbAssociate->isChecked();
    Label1->setVisible(on);
    cmbComment->setVisible(on);
    UpdateLocationControls();
}

void TdlgAdvLineStyle::cmbCommentCloseUp()
{
    // Choosing a comment gives the line that comment's colour.
    const int i = cmbComment->currentIndex();
    if (i >= 0 && i < static_cast<int>(commentColors_.size()))
        cmbLineColor->SetSelection(commentColors_[static_cast<std::size_t>(i)], QString());
    UpdateLocationControls();
}

void TdlgAdvLineStyle::UpdateLocationControls()
{
    const bool on = Label1->isVisibleTo(pnlArrow) && cmbComment->currentIndex() >= 0;
    Label2->setVisible(on);
    pbComment->setVisible(on);
    udComment->setVisible(on);
}

void TdlgAdvLineStyle::udCommentClick()
{
    // The call finds wrapLocation by its name at run time, so the string must match the method and
    // the method must stay Q_INVOKABLE.
    QMetaObject::invokeMethod(this, "wrapLocation", Qt::QueuedConnection);
}

void TdlgAdvLineStyle::wrapLocation()
{
    // One step up from 7 arrives as 8 and becomes 0; one step down from 0 arrives as -1 and
    // becomes 7. Other positions pass unchanged to the picture.
    if (udComment->Position() == 8)
        udComment->SetPosition(0);
    else if (udComment->Position() == -1)
        udComment->SetPosition(7);
    pbComment->Location = udComment->Position();
    pbComment->update();
}

void TdlgAdvLineStyle::afsDialogChange(TAdvFormStyler* Sender)
{
    TdlgAdvBasePanelNP::afsDialogChange(Sender);
    const TColor border = StyleBorderColor(static_cast<std::uint8_t>(Sender ? Sender->Style() : Theme()));
    cmbLineStyle->SetBorderColor(border);
    seLineWidth->SetComponentStyle(Sender ? Sender->Style() : Theme());
    cmbLineColor->SetStyle(Sender ? Sender->Style() : Theme());
}

void TdlgAdvLineStyle::layoutMain()
{
    // Each step uses the positions set before it. With a width of 330 the width label goes to 165
    // and the spin edit to 173 with width 149, so it ends at 322; the colour box, starting at 16,
    // becomes 306 wide to end there too.
    const int w = pnlDlgMain->width();
    lblLineWidth->move(w / 2, lblLineWidth->y());
    seLineWidth->setGeometry(cmbLineStyle->x() + lblLineWidth->x() - lblLine->x(), seLineWidth->y(),
        std::max(30, w - lblLineWidth->x() - cmbLineStyle->x()), seLineWidth->height());
    cmbLineStyle->resize(seLineWidth->width(), cmbLineStyle->height());
    cmbLineColor->resize(std::max(30, seLineWidth->geometry().right() + 1 - cmbLineColor->x()), cmbLineColor->height());
    pnlArrow->setGeometry(0, pnlDlgMain->height() - ArrowPanelHeight, w, ArrowPanelHeight);
    layoutArrow();
}

void TdlgAdvLineStyle::layoutArrow()
{
    // The check box sets the right edge, the up-down is aligned to it, and the picture takes the
    // width left of the up-down. At width 330 the check box ends at 322, the up-down stands at
    // 300, and the picture runs from 16 to 300.
    const int w = pnlArrow->width();
    cbAssociate->resize(std::max(20, w - 2 * cbAssociate->x()), cbAssociate->height());
    udComment->move(cbAssociate->geometry().right() + 1 - udComment->width(), udComment->y());
    pbComment->resize(std::max(40, udComment->x() - 2 * cbAssociate->x()),
        std::max(40, pnlArrow->height() - Label2->y() - Label2->sizeHint().height() - pbComment->x() - 6));
    cmbComment->resize(std::max(40, w - cmbComment->x() - 8), cmbComment->height());
}

void TdlgAdvLineStyle::resizeEvent(QResizeEvent* Event)
{
    TdlgAdvBasePanelNP::resizeEvent(Event);
    // pnlArrow is null until the constructor has made it, and the layout reads it.
    if (pnlArrow)
        layoutMain();
}

} // namespace zorvex

/*
 * Lists styles under collapsible group headers in a table whose two hidden columns hold each row's
 * kind, "G" or "S", and its style number. Clicks and selections are resolved by reading those
 * cells back. A style belongs to the nearest header above it, so the order of the add calls
 * defines the groups. A rebuild goes through Clear, then the groups and styles in order, then
 * CompleteGroups, which collapses the rows that were all visible until then.
 */
#include "takeoff_model/adv_style_palette.h"

#include "foundation/adv_base_dialog.h"
#include "foundation/screen_info.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>

namespace zorvex {

namespace {

constexpr int ColCaption = 0;
constexpr int ColSample = 1;
constexpr int ColKind = 2;
constexpr int ColNumber = 3;

} // namespace

TKroADVStylePalette::TKroADVStylePalette(QWidget* parent)
    : QWidget(parent)
{
    buttonHeight_ = ScaleToScreen(36);
    sgStyles = new QTableWidget(1, 4, this);
    sgStyles->setObjectName(QStringLiteral("sgStyles"));
    sgStyles->horizontalHeader()->hide();
    sgStyles->verticalHeader()->hide();
    sgStyles->verticalHeader()->setDefaultSectionSize(buttonHeight_);
    sgStyles->verticalHeader()->setMinimumSectionSize(1);
    sgStyles->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgStyles->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    sgStyles->setFrameShape(QFrame::NoFrame);
    sgStyles->setShowGrid(false);
    sgStyles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgStyles->setSelectionMode(QAbstractItemView::SingleSelection);
    sgStyles->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgStyles->setColumnWidth(ColSample, ScaleToScreen(64));
    sgStyles->setIconSize(QSize(ScaleToScreen(64) - 4, buttonHeight_ - 4));
    QPalette pal = sgStyles->palette();
    pal.setColor(QPalette::Highlight, QColor(0x64, 0x95, 0xED));
    // The inactive state gets the same colour, so the chosen row stays marked while another window
    // is active.
    pal.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0x64, 0x95, 0xED));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    sgStyles->setPalette(pal);
    connect(sgStyles, &QTableWidget::cellClicked, this, [this](int row, int) { ClickRow(row); });
    Clear();
}

TKroADVStylePalette::~TKroADVStylePalette() = default;

int TKroADVStylePalette::RowCount() const
{
    return sgStyles->rowCount();
}

bool TKroADVStylePalette::RowHidden(int Row) const
{
    return sgStyles->isRowHidden(Row);
}

QString TKroADVStylePalette::RowKind(int Row) const
{
    const QTableWidgetItem* item = sgStyles->item(Row, ColKind);
    return item ? item->text() : QString();
}

QString TKroADVStylePalette::RowCaption(int Row) const
{
    const QTableWidgetItem* item = sgStyles->item(Row, ColCaption);
    return item ? item->text() : QString();
}

void TKroADVStylePalette::Clear()
{
    // Row 0 survives setRowCount(1), so its hidden flag and its span have to be reset here or they
    // would carry over into the next build.
    for (int r = 0; r < sgStyles->rowCount(); ++r)
        sgStyles->setRowHidden(r, false);
    sgStyles->clearSpans();
    sgStyles->setRowCount(1);
    for (int c = 0; c < 4; ++c)
        sgStyles->setItem(0, c, new QTableWidgetItem);
    sgStyles->setColumnHidden(ColKind, true);
    sgStyles->setColumnHidden(ColNumber, true);
    cellList_.clear();
    // The one blank row left in the table is handed out by the next newRow instead of a new one.
    firstRowUsed_ = false;
    lastGroup_ = -1;
    // When row 0 is a header, CompleteGroups opens its group, so a first click on it has nothing
    // to do and ClickRow ignores it.
    selectedRow_ = 0;
}

// Gives the index of the row to fill: 0 on the first call after Clear, then 1, 2 and so on,
// growing the table by one each time.
int TKroADVStylePalette::newRow()
{
    if (!firstRowUsed_) {
        firstRowUsed_ = true;
        return 0;
    }
    const int row = sgStyles->rowCount();
    sgStyles->setRowCount(row + 1);
    sgStyles->setRowHeight(row, buttonHeight_);
    return row;
}

void TKroADVStylePalette::AddGroup(const QString& ButtonCaption, int)
{
    const int row = newRow();
    if (lastGroup_ < 0)
        lastGroup_ = 0;
    auto* caption = new QTableWidgetItem(ButtonCaption);
    QFont bold = sgStyles->font();
    bold.setBold(true);
    caption->setFont(bold);
    caption->setBackground(QColor(0xDD, 0xE3, 0xEC));
    sgStyles->setItem(row, ColCaption, caption);
    sgStyles->setItem(row, ColSample, new QTableWidgetItem);
    sgStyles->setItem(row, ColKind, new QTableWidgetItem(QStringLiteral("G")));
    sgStyles->setItem(row, ColNumber, new QTableWidgetItem);
    // The header text runs across the caption and sample columns.
    sgStyles->setSpan(row, ColCaption, 1, 2);
    sgStyles->setRowHeight(row, buttonHeight_);
}

QPixmap TKroADVStylePalette::StylePicture(const TKroStyleInfo& StyleInfo) const
{
    const int w = sgStyles->columnWidth(ColSample);
    // At least one pixel each way, since a painter cannot work on an empty pixmap.
    QPixmap picture(qMax(1, w - 4), qMax(1, buttonHeight_ - 4));
    picture.fill(Qt::white);
    QPainter p(&picture);
    TKroStyleSample sample;
    sample.LineColor = StyleInfo.LineColor;
    sample.PointStyle = StyleInfo.PointStyle;
    sample.LineStyle = StyleInfo.LineStyle;
    sample.LineWidth = StyleInfo.LineWidth;
    sample.FillStyle = StyleInfo.FillStyle;
    sample.PointText = StyleInfo.PointText;
    // A QRect made from two points includes both, hence the 5: a button height of 36 gives a
    // picture 32 pixels high, whose last row is 31.
    PaintStyleSample(
        p, sample, QRect(QPoint(0, 0), QPoint(w - 5, buttonHeight_ - 5)), ScreenInfo::current().pixelsPerInch, font());
    return picture;
}

void TKroADVStylePalette::AddStyle(const QString& StyleCaption, const TKroStyleInfo& StyleInfo)
{
    const int row = newRow();
    sgStyles->setItem(row, ColCaption, new QTableWidgetItem(StyleCaption));
    auto* sample = new QTableWidgetItem;
    sample->setData(Qt::DecorationRole, StylePicture(StyleInfo));
    sgStyles->setItem(row, ColSample, sample);
    sgStyles->setItem(row, ColKind, new QTableWidgetItem(QStringLiteral("S")));
    sgStyles->setItem(row, ColNumber, new QTableWidgetItem(QString::number(StyleInfo.StyleIndex)));
}

void TKroADVStylePalette::CompleteGroups()
{
    ShowGroup(0);
}

// Reveals everything, then hides the styles of the other groups. With headers at rows 0 and 3 and
// styles at 1, 2 and 4, ShowGroup(3) hides 1 and 2; headers are never hidden. An R that is no
// header row closes each group, and a table without headers hides nothing.
void TKroADVStylePalette::ShowGroup(int R)
{
    for (int r = 0; r < sgStyles->rowCount(); ++r)
        sgStyles->setRowHidden(r, false);
    cellList_.clear();
    // Styles above the first group header belong to no group and stay in view.
    int header = -1;
    for (int r = 0; r < sgStyles->rowCount(); ++r) {
        if (RowKind(r) == QLatin1String("G")) {
            header = r;
            continue;
        }
        if (header >= 0 && header != R)
            cellList_.push_back(r);
    }
    for (int r : cellList_)
        sgStyles->setRowHidden(r, true);
    sgStyles->setColumnHidden(ColKind, true);
    sgStyles->setColumnHidden(ColNumber, true);
}

void TKroADVStylePalette::ClickRow(int Rr)
{
    // A repeated click on the same row is dropped, so no handler fires twice for it.
    if (Rr == selectedRow_ || Rr < 0 || Rr >= sgStyles->rowCount())
        return;
    const QString kind = RowKind(Rr);
    if (kind == QLatin1String("G")) {
        // Painting is held back so that the moment when all rows are revealed does not flicker.
        sgStyles->setUpdatesEnabled(false);
        ShowGroup(Rr);
        lastGroup_ = Rr;
        if (OnGroupSelect)
            OnGroupSelect(this);
        sgStyles->setUpdatesEnabled(true);
    } else if (kind == QLatin1String("S")) {
        const QTableWidgetItem* number = sgStyles->item(Rr, ColNumber);
        bool ok = false;
        const int value = number ? number->text().toInt(&ok) : 0;
        // A number cell that does not parse counts as style 0, and the handler is still called.
        selectedStyle_ = ok ? value : 0;
        if (OnStyleSelect)
            OnStyleSelect(selectedStyle_, this);
    }
    // Set after the handlers, so one that calls SetSelectedStyle does not leave its -1 behind, and
    // a second click on this row is still ignored.
    selectedRow_ = Rr;
}

void TKroADVStylePalette::SetSelectedStyle(int value)
{
    selectedStyle_ = value;
    // A later click on the row that was clicked last selects again.
    selectedRow_ = -1;
    sgStyles->setUpdatesEnabled(false);
    for (int r = 0; r < sgStyles->rowCount(); ++r)
        sgStyles->setRowHidden(r, false);
    int header = 0;
    int found = -1;
    const QString text = QString::number(value);
    for (int r = 0; r < sgStyles->rowCount(); ++r) {
        if (RowKind(r) == QLatin1String("G")) {
            // Remembers the last header passed, which is the group of the match. The search stops
            // at the first row with the number, so a duplicate further down is not found.
            header = r;
            continue;
        }
        if (RowKind(r) == QLatin1String("S") && sgStyles->item(r, ColNumber)->text() == text) {
            found = r;
            break;
        }
    }
    if (found >= 0) {
        lastGroup_ = header;
        ShowGroup(lastGroup_);
        // Done once the group is open, as a hidden row cannot be scrolled into view. Only
        // cellClicked is connected, so this raises no event.
        sgStyles->setCurrentCell(found, ColCaption);
    } else {
        // An unknown number is still kept as the selected style, while the open group stays as it
        // was.
        ShowGroup(lastGroup_);
    }
    sgStyles->setUpdatesEnabled(true);
}

void TKroADVStylePalette::fitColumns()
{
    const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Room for the scroll bar is kept even while it is hidden, so captions do not change width
    // when it appears. A width of 300 with a sample of 64 and a bar of 16 leaves 220.
    sgStyles->setColumnWidth(ColCaption, qMax(0, sgStyles->width() - sgStyles->columnWidth(ColSample) - scroll));
}

void TKroADVStylePalette::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    sgStyles->setGeometry(rect());
    // Needs the table's new width, so it follows setGeometry.
    fitColumns();
}

} // namespace zorvex

/*
 * Builds a grid with one row per layer and turns clicks and the bulk buttons into calls on either
 * a CAD or a PDF viewer, updating the row icons and LayersVisible as it goes. The grid is filled
 * once, on first show or first action, so the viewer, IsCAD, LayersVisible and the layer array
 * have to be set before then. Grid order can differ from array order, so each row keeps its array
 * index in its last column and the handlers reach the entry through MapIndex.
 */
#include "viewers/kro_adv_layers.h"

#include "foundation/qt_color.h"
#include "viewers/dxf_viewer_base.h"
#include "viewers/kro_layer_panel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QTableWidget>

#include <algorithm>
#include <numeric>

namespace zorvex {

namespace {

constexpr int RowHeight = 22;

// Holds the wait cursor for a scope, early returns included. Qt stacks override cursors, so each
// set needs exactly one restore; a copy would restore a second time.
struct LayersBusyCursor {
    LayersBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~LayersBusyCursor() { QApplication::restoreOverrideCursor(); }
    LayersBusyCursor(const LayersBusyCursor&) = delete;
    LayersBusyCursor& operator=(const LayersBusyCursor&) = delete;
};

// With Size 22 the rectangle starts at 4 and is 13 wide; the outline adds one pixel, so 4 to 17
// are painted and 4 pixels stay transparent on every side.
QPixmap layerColorSquare(TColor Color, int Size)
{
    QPixmap pm(Size, Size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(toQColor(Color));
    p.drawRect(4, 4, Size - 9, Size - 9);
    return pm;
}

} // namespace

TfrmAdvLayers_II::TfrmAdvLayers_II(QWidget* AOwner)
    : TdlgAdvBasePanelNP(AOwner)
{
    setObjectName(QStringLiteral("frmAdvLayers_II"));
    setWindowTitle(QStringLiteral("Layers"));
    SetBorderStyle(bsSizeable);
    SetButtonPanelAlign(alRight, 96);
    ImageList = LayerImageList();
    asgLayers = new QTableWidget(pnlDlgMain);
    asgLayers->horizontalHeader()->hide();
    asgLayers->verticalHeader()->hide();
    asgLayers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    asgLayers->setSelectionBehavior(QAbstractItemView::SelectItems);
    asgLayers->setSelectionMode(QAbstractItemView::SingleSelection);
    asgLayers->setShowGrid(false);
    asgLayers->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    asgLayers->verticalHeader()->setDefaultSectionSize(RowHeight);
    asgLayers->verticalHeader()->setMinimumSectionSize(RowHeight);
    asgLayers->setIconSize(QSize(20, 20));
    QPalette pal = asgLayers->palette();
    pal.setColor(QPalette::Highlight, toQColor(15570276));
    asgLayers->setPalette(pal);

    // Images 0 and 1 stand for hidden and shown, 2 and 3 for thawed and frozen, the same numbers
    // the grid cells use. pnlButtonsResize() sets the positions.
    auto button = [this](const QString& Text, int Image) {
        auto* b = new TKroAdvGlowButton(pnlButtons);
        b->setText(Text);
        b->setIcon(QIcon(ImageList.value(Image)));
        b->resize(btnOK->size());
        return b;
    };
    btnShow = button(QStringLiteral("Show All"), 1);
    btnHide = button(QStringLiteral("Hide All"), 0);
    btnThaw = button(QStringLiteral("Thaw All"), 2);
    btnFreeze = button(QStringLiteral("Freeze All"), 3);
    connect(btnShow, &QPushButton::clicked, this, [this] { ShowAll(true); });
    connect(btnHide, &QPushButton::clicked, this, [this] { ShowAll(false); });
    connect(btnFreeze, &QPushButton::clicked, this, [this] { FreezeAll(true); });
    connect(btnThaw, &QPushButton::clicked, this, [this] { FreezeAll(false); });
    connect(asgLayers, &QTableWidget::cellClicked, this, &TfrmAdvLayers_II::ClickCell);

    setMinimumSize(382, 305);
    resize(364, 333);
    PosSaver->DefaultWidth = 330;
    PosSaver->DefaultHeight = 305;
    LayoutPanels();
}

TfrmAdvLayers_II::~TfrmAdvLayers_II() = default;

TKroCustomViewer* TfrmAdvLayers_II::Viewer() const
{
    return viewer_;
}

// The cast gives null for anything but a CAD viewer, and APdf is kept only then, so cad_ and pdf_
// are never both set. viewer_ and cad_ clear themselves when their object is destroyed; pdf_ is a
// plain pointer, so its viewer must stay alive while the dialog uses it.
void TfrmAdvLayers_II::SetViewer(TKroCustomViewer* AViewer, TKroPdfLayerViewer* APdf)
{
    viewer_ = AViewer;
    cad_ = qobject_cast<TKroDXFViewer_Base*>(AViewer);
    pdf_ = cad_ ? nullptr : APdf;
}

int TfrmAdvLayers_II::MapIndex(int ARow) const
{
    if (ARow < 0 || ARow >= asgLayers->rowCount())
        return -1;
    const QTableWidgetItem* item = asgLayers->item(ARow, asgLayers->columnCount() - 1);
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void TfrmAdvLayers_II::setImage(int ARow, int ACol, int AImage)
{
    if (QTableWidgetItem* item = asgLayers->item(ARow, ACol))
        item->setData(Qt::DecorationRole, ImageList.value(AImage));
}

void TfrmAdvLayers_II::fill()
{
    // CAD columns are colour, visible, frozen and name. A PDF grid leaves out frozen, so the name
    // sits at cols - 1 in both.
    const int cols = IsCAD ? 4 : 3;
    asgLayers->setColumnCount(cols);
    asgLayers->setRowCount(static_cast<int>(rows_.size()));
    btnFreeze->setVisible(IsCAD);
    btnThaw->setVisible(IsCAD);
    std::vector<int> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    auto name = [this](int m) -> QString {
        if (cad_)
            return cad_->getLayerName(rows_[m].OCG);
        if (pdf_)
            return pdf_->getLayerName(rows_[m].Layer);
        return {};
    };
    auto colour = [this](int m) -> TColor {
        if (cad_)
            return cad_->getLayerColor(rows_[m].OCG);
        if (pdf_)
            return pdf_->getLayerColor(rows_[m].Layer);
        return 0;
    };
    // PDF layers are listed by name, ignoring case, with equal names kept in array order: names b,
    // A, a give the order 1, 2, 0. CAD layers keep the array's order.
    if (!IsCAD) {
        std::stable_sort(order.begin(), order.end(),
            [&](int a, int b) { return QString::compare(name(a), name(b), Qt::CaseInsensitive) < 0; });
    }
    const QFontMetrics fm(asgLayers->font());
    longestName_ = 0;
    for (int r = 0; r < static_cast<int>(order.size()); ++r) {
        const int m = order[r];
        for (int c = 0; c < cols; ++c)
            asgLayers->setItem(r, c, new QTableWidgetItem);
        asgLayers->item(r, 0)->setData(Qt::DecorationRole, layerColorSquare(colour(m), RowHeight));
        const QString n = name(m);
        asgLayers->item(r, cols - 1)->setText(n);
        asgLayers->item(r, cols - 1)->setData(Qt::UserRole, m);
        longestName_ = std::max(longestName_, fm.horizontalAdvance(n));
        if (IsCAD) {
            setImage(r, 1, layer_strings::CADVisible(LayersVisible, rows_[m].Layer) ? 1 : 0);
            setImage(r, 2, cad_ && cad_->getIsFrozen(rows_[m].OCG) ? 3 : 2);
        } else {
            setImage(r, 1, layer_strings::PDFVisible(LayersVisible, rows_[m].Layer) ? 1 : 0);
        }
        asgLayers->setRowHeight(r, RowHeight);
    }
    for (int c = 0; c < cols - 1; ++c)
        asgLayers->setColumnWidth(c, RowHeight);
    filled_ = true;
    pnlButtonsResize(pnlButtons);
    SizeNameColumn();
}

// The name column takes what the icon columns leave, but no less than the longest name plus 8. A
// 300-pixel viewport with three 22-pixel icon columns leaves 234; a longest name of 250 makes it
// 258, and the grid scrolls sideways.
void TfrmAdvLayers_II::SizeNameColumn()
{
    const int cols = asgLayers->columnCount();
    if (cols < 3)
        return;
    const int images = IsCAD ? 3 : 2;
    const int width = asgLayers->viewport()->width() - asgLayers->columnWidth(0) * images;
    asgLayers->setColumnWidth(cols - 1, std::max(width, longestName_ + 8));
}

// Stacks the buttons upwards from the panel's bottom edge. Each takes its y from the one below, so
// the order of the moves matters: in a 300-pixel panel, 25-pixel buttons land at 267, 238, 205 and
// 176.
void TfrmAdvLayers_II::pnlButtonsResize(TSender Sender)
{
    TdlgAdvBasePanelNP::pnlButtonsResize(Sender);
    if (!btnHide)
        return;
    const int left = btnOK->x();
    btnHide->move(left, pnlButtons->height() - 8 - btnHide->height());
    btnShow->move(left, btnHide->y() - 4 - btnShow->height());
    btnFreeze->move(left, btnShow->y() - 8 - btnFreeze->height());
    btnThaw->move(left, btnFreeze->y() - 4 - btnThaw->height());
}

void TfrmAdvLayers_II::showEvent(QShowEvent* Event)
{
    TdlgAdvBasePanelNP::showEvent(Event);
    const QRect main = pnlDlgMain->rect().adjusted(8, 8, -8, -8);
    asgLayers->setGeometry(main);
    // The grid must have its geometry by now, because fill() ends by sizing the name column from
    // the viewport width. Later shows keep the existing rows.
    if (!filled_)
        fill();
}

void TfrmAdvLayers_II::resizeEvent(QResizeEvent* Event)
{
    TdlgAdvBasePanelNP::resizeEvent(Event);
    if (asgLayers) {
        asgLayers->setGeometry(pnlDlgMain->rect().adjusted(8, 8, -8, -8));
        if (filled_)
            SizeNameColumn();
    }
}

void TfrmAdvLayers_II::closeEvent(QCloseEvent* Event)
{
    TdlgAdvBasePanelNP::closeEvent(Event);
}

void TfrmAdvLayers_II::selectRow(int ARow)
{
    if (ARow >= 0 && ARow < asgLayers->rowCount())
        asgLayers->setCurrentCell(ARow, asgLayers->columnCount() - 1);
}

// The new state is the opposite of what the viewer reports, not of what the icon shows. Clicks on
// the colour or name column only move the selection.
void TfrmAdvLayers_II::ClickCell(int ARow, int ACol)
{
    if (!viewer_ && !pdf_)
        return;
    if (!filled_)
        fill();
    const int m = MapIndex(ARow);
    if (m < 0)
        return;
    LayersBusyCursor busy;
    const TOCGArrayEntry e = rows_[m];
    if (ACol == 1 && cad_) {
        // A frozen layer ignores visibility clicks: viewer, string and icon stay as they are until
        // it is thawed.
        if (!cad_->getIsFrozen(e.OCG)) {
            const bool visible = !cad_->getLayerVisible(e.OCG);
            cad_->setLayerVisible(e.OCG, visible);
            layer_strings::Pad(LayersVisible, cad_->LayerCount());
            layer_strings::SetChar(LayersVisible, e.Layer, visible);
            setImage(ARow, 1, visible ? 1 : 0);
            cad_->UpdateLayout();
        }
    } else if (ACol == 1 && pdf_) {
        pdf_->SetPDFPaintInhibit(true);
        const bool visible = !pdf_->getOCGVisible(e.OCG);
        pdf_->setOCGVisible(e.OCG, visible);
        // PDF entries write position Layer + 1, CAD entries Layer itself: Layer 4 goes to position
        // 5 here and to 4 above.
        layer_strings::SetChar(LayersVisible, e.Layer + 1, visible);
        setImage(ARow, 1, visible ? 1 : 0);
        pdf_->SetPDFPaintInhibit(false);
        pdf_->RepaintViewer();
    } else if (ACol == 2 && cad_ && IsCAD) {
        const bool frozen = !cad_->getIsFrozen(e.OCG);
        cad_->FreezeLayer(e.OCG, frozen);
        setImage(ARow, 2, frozen ? 3 : 2);
        cad_->UpdateLayout();
    }
    selectRow(ARow);
}

// Frozen CAD layers are skipped, so they keep their own visibility, icon and character in the
// string. PDF layers change only when the viewer has an image; otherwise just row 0 is selected.
void TfrmAdvLayers_II::ShowAll(bool AShow)
{
    if (!filled_)
        fill();
    LayersBusyCursor busy;
    if (cad_) {
        layer_strings::Pad(LayersVisible, cad_->LayerCount());
        cad_->BeginUpdate();
        for (int r = 0; r < asgLayers->rowCount(); ++r) {
            const TOCGArrayEntry e = rows_[MapIndex(r)];
            if (cad_->getIsFrozen(e.OCG))
                continue;
            cad_->setLayerVisible(e.OCG, AShow);
            setImage(r, 1, AShow ? 1 : 0);
            layer_strings::SetChar(LayersVisible, e.Layer, AShow);
        }
        cad_->EndUpdate();
    } else if (pdf_ && pdf_->HasImage()) {
        layer_strings::Pad(LayersVisible, static_cast<int>(rows_.size()));
        pdf_->SetPDFPaintInhibit(true);
        for (int r = 0; r < asgLayers->rowCount(); ++r) {
            const TOCGArrayEntry e = rows_[MapIndex(r)];
            pdf_->setOCGVisible(e.OCG, AShow);
            setImage(r, 1, AShow ? 1 : 0);
            layer_strings::SetChar(LayersVisible, e.Layer + 1, AShow);
        }
        pdf_->SetPDFPaintInhibit(false);
        // One repaint serves the whole batch, and it has to follow the lifting of the inhibit.
        pdf_->RepaintViewer();
    }
    selectRow(0);
}

// Does nothing without a CAD viewer. Unlike ShowAll() it skips no row, and LayersVisible is left
// alone because freezing is separate from visibility.
void TfrmAdvLayers_II::FreezeAll(bool AFreeze)
{
    if (!cad_)
        return;
    if (!filled_)
        fill();
    LayersBusyCursor busy;
    cad_->BeginUpdate();
    for (int r = 0; r < asgLayers->rowCount(); ++r) {
        const TOCGArrayEntry e = rows_[MapIndex(r)];
        cad_->FreezeLayer(e.OCG, AFreeze);
        setImage(r, 2, AFreeze ? 3 : 2);
    }
    cad_->EndUpdate();
    cad_->UpdateLayout();
    selectRow(0);
}

} // namespace zorvex

/*
 * Shows the layers of a CAD or PDF viewer in a table and switches their visibility and, for CAD,
 * their freezing. The owner keeps the state as strings of "1" and "0": a click or button fetches
 * the string through a callback, changes viewer, row pictures and string together, and hands the
 * string back. A Handle call must fill the rows first, since the update, hide, show and freeze
 * methods walk only those. Row records keep the viewer's order while the table is sorted by name,
 * so table rows and record indexes differ and must be mapped.
 */
#include "viewers/kro_layer_panel.h"

#include "foundation/draw_primitives.h"
#include "foundation/qt_color.h"
#include "viewers/dxf_viewer_base.h"
#include "viewers/kro_adv_layers.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zorvex {

namespace layer_strings {

// Guarantees at least ACount + 1 characters, because the visibility tests below do not consult a
// string's last character. New places get "1": an empty string for 3 layers becomes "11111", while
// one of length 4 stays as it is.
void Pad(QString& S, int ACount)
{
    if (S.length() < ACount + 1)
        S = S.leftJustified(ACount + 2, QLatin1Char('1'));
}

bool CADVisible(const QString& S, int P)
{
    // P counts from 1. Only a character other than "1" that has another one after it hides a
    // layer: "101" hides P = 2, but "10" does not.
    return !(S.length() >= P + 1 && P >= 1 && S.at(P - 1) != QLatin1Char('1'));
}

bool PDFVisible(const QString& S, int ALayer)
{
    // ALayer counts from 0, so its character stands at index ALayer. Layer 0 and layers beyond the
    // string count as visible; "1101" hides layer 2.
    const int p = ALayer + 1;
    return ALayer <= 0 || S.length() < p + 1 || S.at(p - 1) == QLatin1Char('1');
}

void SetChar(QString& S, int P, bool AOn)
{
    if (P < 1)
        return;
    // Writing past the end fills the gap with "1": setting place 4 off in "10" gives "1010" after
    // the extension to "1011".
    if (S.length() < P)
        S = S.leftJustified(P, QLatin1Char('1'));
    // P counts from 1, so callers holding a layer number from 0 add one. In visibility strings "1"
    // means visible, in freeze strings frozen.
    S[P - 1] = AOn ? QLatin1Char('1') : QLatin1Char('0');
}

} // namespace layer_strings

namespace {

QPixmap drawImage(int Kind)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (Kind) {
    case 0:
    case 1: {
        // A bulb: glass, base and, when on, rays.
        const QColor glass = Kind == 1 ? QColor(255, 214, 0) : QColor(170, 170, 170);
        p.setPen(QPen(Kind == 1 ? QColor(160, 120, 0) : QColor(90, 90, 90), 1));
        p.setBrush(glass);
        p.drawEllipse(QRectF(5.5, 2.5, 9, 9));
        p.drawRect(QRectF(7.5, 11.5, 5, 3));
        p.setBrush(QColor(110, 110, 110));
        p.drawRect(QRectF(8, 14.5, 4, 3));
        if (Kind == 1) {
            p.setPen(QPen(QColor(230, 160, 0), 1));
            p.drawLine(QPointF(1.5, 7), QPointF(3.5, 7));
            p.drawLine(QPointF(16.5, 7), QPointF(18.5, 7));
            p.drawLine(QPointF(10, 0), QPointF(10, 1.5));
            p.drawLine(QPointF(3, 2), QPointF(4.5, 3.5));
            p.drawLine(QPointF(17, 2), QPointF(15.5, 3.5));
        }
        break;
    }
    case 2: {
        // Thawed: a sun.
        p.setPen(QPen(QColor(230, 120, 0), 1.5));
        p.setBrush(QColor(255, 190, 40));
        p.drawEllipse(QRectF(6, 6, 8, 8));
        for (int i = 0; i < 8; ++i) {
            // Eight rays 45 degrees apart. For i = 0 the ray runs from (15.5, 10) to (18.5, 10),
            // just clear of the disc.
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(10 + 5.5 * std::cos(a), 10 + 5.5 * std::sin(a)),
                QPointF(10 + 8.5 * std::cos(a), 10 + 8.5 * std::sin(a)));
        }
        break;
    }
    case 3: {
        // Frozen: a snowflake.
        p.setPen(QPen(QColor(30, 110, 210), 1.6));
        // Three lines through the centre, 60 degrees apart, make six arms.
        for (int i = 0; i < 3; ++i) {
            const double a = i * M_PI / 3;
            p.drawLine(QPointF(10 - 8 * std::cos(a), 10 - 8 * std::sin(a)),
                QPointF(10 + 8 * std::cos(a), 10 + 8 * std::sin(a)));
        }
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(8, 8, 4, 4));
        break;
    }
    default:
        p.setPen(QPen(QColor(80, 80, 80), 2));
        p.drawLine(QPointF(6, 6), QPointF(14, 14));
        p.drawLine(QPointF(14, 6), QPointF(6, 14));
        break;
    }
    return pm;
}

} // namespace

QList<QPixmap> LayerImageList()
{
    // The position in this list is the picture's number everywhere in the panel: 0 off, 1 on, 2
    // thawed, 3 frozen, 4 the closing cross.
    QList<QPixmap> list;
    for (int i = 0; i < 5; ++i)
        list << drawImage(i);
    // The size may differ from 20 after this, which is why the panel takes its measures from
    // imageSize().
    ScaleImageListToDPI(list, 96, -1, false);
    return list;
}

namespace {

QPixmap colorSquare(TColor Color, int Size)
{
    QPixmap pm(Size, Size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const int m = std::max(3, Size / 5);
    p.setPen(Qt::black);
    p.setBrush(toQColor(Color));
    // An outline one pixel wide reaches one pixel past the given width, hence the extra 1. For
    // size 20 the margin is 4 and the square covers pixels 4 to 15, leaving 4 free on either side.
    p.drawRect(m, m, Size - 2 * m - 1, Size - 2 * m - 1);
    return pm;
}

QToolButton* makeButton(QWidget* Parent, const QPixmap& Image, const QString& Hint)
{
    auto* b = new QToolButton(Parent);
    b->setIcon(QIcon(Image));
    b->setIconSize(Image.size());
    b->setToolTip(Hint);
    b->setAutoRaise(true);
    return b;
}

// Override cursors form a stack in Qt, so these may nest, as they do when a button handler calls
// ShowClick, which sets one again. Copying is barred because a copy would restore once too often.
struct PanelBusyCursor {
    PanelBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~PanelBusyCursor() { QApplication::restoreOverrideCursor(); }
    PanelBusyCursor(const PanelBusyCursor&) = delete;
    PanelBusyCursor& operator=(const PanelBusyCursor&) = delete;
};

// Pairs BeginUpdate with EndUpdate on whatever way the scope is left. Where the bracket ends
// matters: several methods close it before they call UpdateLayout. A null viewer is accepted.
struct ViewerUpdateBracket {
    TKroCustomViewer* viewer;
    explicit ViewerUpdateBracket(TKroCustomViewer* v)
        : viewer(v)
    {
        if (viewer)
            viewer->BeginUpdate();
    }
    ~ViewerUpdateBracket()
    {
        if (viewer)
            viewer->EndUpdate();
    }
    ViewerUpdateBracket(const ViewerUpdateBracket&) = delete;
    ViewerUpdateBracket& operator=(const ViewerUpdateBracket&) = delete;
};

// Holds back PDF painting while many layers change, then repaints once. The viewer must not be
// null, unlike in the bracket above.
struct PdfInhibit {
    TKroPdfLayerViewer* viewer;
    explicit PdfInhibit(TKroPdfLayerViewer* v)
        : viewer(v)
    {
        viewer->SetPDFPaintInhibit(true);
    }
    ~PdfInhibit()
    {
        // The inhibition must be lifted before the repaint is asked for.
        viewer->SetPDFPaintInhibit(false);
        viewer->RepaintViewer();
    }
    PdfInhibit(const PdfInhibit&) = delete;
    PdfInhibit& operator=(const PdfInhibit&) = delete;
};

bool listed(const std::vector<int>& L, int V)
{
    return std::find(L.begin(), L.end(), V) != L.end();
}

} // namespace

TKroLayerPanel_II::TKroLayerPanel_II(QWidget* AOwner)
    : QWidget(AOwner)
{
    resize(80, 300);
    setMinimumWidth(80);
    ilLayers = LayerImageList();
    // Every size below derives from the scaled pictures, so the list has to be loaded first.
    const int h = imageSize();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlCaption = new QWidget(this);
    pnlCaption->setFixedHeight(h + 2);
    Label1 = new QLabel(tr("Layers"), pnlCaption);
    Label1->move(3, 0);
    Label1->setFixedHeight(h + 2);
    sbClosePanel = makeButton(pnlCaption, ilLayers.value(4), QStringLiteral("Close Layer Panel"));
    sbClosePanel->setFixedSize(h + 2, h + 2);
    layout->addWidget(pnlCaption);

    pnlButtons = new QWidget(this);
    pnlButtons->setFixedHeight(h + 6);
    sbShow = makeButton(pnlButtons, ilLayers.value(1), QStringLiteral("Show All Layers"));
    sbHide = makeButton(pnlButtons, ilLayers.value(0), QStringLiteral("Hide All Layers"));
    sbFreeze = makeButton(pnlButtons, ilLayers.value(3), QStringLiteral("Freeze All Layers"));
    sbThaw = makeButton(pnlButtons, ilLayers.value(2), QStringLiteral("Thaw All Layers"));
    for (QToolButton* b : { sbShow, sbHide, sbFreeze, sbThaw }) {
        b->setFixedSize(h + 2, h + 2);
        // Only the height of 2 lasts; layoutButtons sets the horizontal places and keeps y.
        b->move(0, 2);
    }
    layout->addWidget(pnlButtons);

    pnlNoLayers = new QWidget(this);
    Label2 = new QLabel(QStringLiteral("This drawing has no usable layers"), pnlNoLayers);
    Label2->setWordWrap(true);
    Label2->move(8, 16);
    layout->addWidget(pnlNoLayers, 1);

    asgLayers = new QTableWidget(this);
    asgLayers->horizontalHeader()->hide();
    asgLayers->verticalHeader()->hide();
    asgLayers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    asgLayers->setSelectionMode(QAbstractItemView::SingleSelection);
    asgLayers->setSelectionBehavior(QAbstractItemView::SelectItems);
    asgLayers->setShowGrid(false);
    asgLayers->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    asgLayers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    asgLayers->verticalHeader()->setDefaultSectionSize(h + 2);
    asgLayers->verticalHeader()->setMinimumSectionSize(h + 2);
    // The picture columns as wide as a row is high, whatever the style would make of them.
    asgLayers->horizontalHeader()->setMinimumSectionSize(h + 2);
    asgLayers->setIconSize(QSize(h, h));
    QPalette pal = asgLayers->palette();
    pal.setColor(QPalette::Highlight, toQColor(15570276));
    asgLayers->setPalette(pal);
    // Colour, visibility and name. CAD viewers add a freeze column before the name, so the name is
    // always in the last column.
    asgLayers->setColumnCount(3);
    // Until rows arrive the notice about missing layers takes the table's place; showRows swaps
    // the two.
    asgLayers->hide();
    layout->addWidget(asgLayers, 1);

    connect(asgLayers, &QTableWidget::cellClicked, this, &TKroLayerPanel_II::ClickCell);
    for (QToolButton* b : { sbShow, sbHide, sbFreeze, sbThaw, sbClosePanel })
        connect(b, &QToolButton::clicked, this, [this, b] { buttonClicked(b); });
    // Labels and plain panels have no click signal, so help clicks on them are caught by the event
    // filter.
    for (QWidget* w : { static_cast<QWidget*>(pnlCaption), static_cast<QWidget*>(Label1),
             static_cast<QWidget*>(pnlNoLayers), static_cast<QWidget*>(Label2) })
        w->installEventFilter(this);
    sbFreeze->setVisible(false);
    sbThaw->setVisible(false);
    layoutButtons();
}

TKroLayerPanel_II::~TKroLayerPanel_II()
{
    rows_.clear();
}

int TKroLayerPanel_II::imageSize() const
{
    return ilLayers.isEmpty() ? 20 : ilLayers.front().height();
}

bool TKroLayerPanel_II::HelpMode() const
{
    return helpMode_ || QWhatsThis::inWhatsThisMode();
}

bool TKroLayerPanel_II::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::MouseButtonPress && HelpMode()) {
        if (OnHelpClick)
            OnHelpClick(this);
        // The press is consumed even when no help handler is set.
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

void TKroLayerPanel_II::buttonClicked(QToolButton* Button)
{
    // Help mode comes before anything else, so a click then asks for help and changes no layer.
    if (HelpMode()) {
        if (OnHelpClick)
            OnHelpClick(this);
        return;
    }
    if (Button == sbClosePanel) {
        if (OnCloseClick)
            OnCloseClick(this);
        return;
    }
    if (Button == sbShow || Button == sbHide) {
        // Both pointers are tested because a PDF viewer that is not a TKroCustomViewer leaves
        // viewer_ null.
        if (!viewer_ && !pdf_)
            return;
        PanelBusyCursor busy;
        // ShowClick changes the layers and hands the string back before the owner hears of the
        // click itself.
        ShowClick(Button == sbShow);
        const auto& event = Button == sbShow ? OnShowAllClick : OnShowNoneClick;
        if (event)
            event(this);
        return;
    }
    if (!cad_)
        return;
    PanelBusyCursor busy;
    FreezeClick(Button == sbFreeze);
    // Freezing and thawing raise this event too, in both directions.
    if (OnShowAllClick)
        OnShowAllClick(this);
}

TKroCustomViewer* TKroLayerPanel_II::Viewer() const
{
    return viewer_;
}

bool TKroLayerPanel_II::IsCAD() const
{
    return cad_ != nullptr;
}

void TKroLayerPanel_II::SetViewer(TKroCustomViewer* AViewer)
{
    // Null is ignored and the previous viewer stays attached.
    if (!AViewer)
        return;
    viewer_ = AViewer;
    // Null for a viewer of another kind; cad_ is then the switch that decides columns, buttons and
    // string handling throughout the panel.
    cad_ = qobject_cast<TKroDXFViewer_Base*>(AViewer);
    // Only a CAD viewer displaces the PDF one, so code that tests cad_ first and pdf_ second finds
    // one of them at most.
    if (cad_)
        pdf_ = nullptr;
    sbFreeze->setVisible(cad_ != nullptr);
    sbThaw->setVisible(cad_ != nullptr);
    asgLayers->setColumnCount(cad_ ? 4 : 3);
    sizeColumns();
    layoutButtons();
}

void TKroLayerPanel_II::attachPdf(TKroPdfLayerViewer* AViewer)
{
    pdf_ = AViewer;
    cad_ = nullptr;
    // The PDF interface need not be a TKroCustomViewer, so this may give null; pdf_ alone then
    // marks the panel as attached.
    viewer_ = dynamic_cast<TKroCustomViewer*>(AViewer);
    sbFreeze->setVisible(false);
    sbThaw->setVisible(false);
    asgLayers->setColumnCount(3);
    sizeColumns();
    layoutButtons();
}

void TKroLayerPanel_II::SetHideEmptyLayers(bool Value)
{
    // Kept as it was: under a PDF viewer the value is dropped.
    if ((!viewer_ && !pdf_) || Value == hideEmptyLayers_ || pdf_)
        return;
    hideEmptyLayers_ = Value;
    if (cad_) {
        QString s;
        if (OnGetLayerVisibility)
            OnGetLayerVisibility(s, this);
        // A full rebuild is needed, since the setting decides which layers get a row at all.
        HandleCADLayers(cad_, s, false, false);
    }
}

void TKroLayerPanel_II::Clear()
{
    // The three vectors share one index and the table refers to it, so they are emptied together.
    rows_.clear();
    rowVisible_.clear();
    rowFrozen_.clear();
    asgLayers->setRowCount(0);
}

int TKroLayerPanel_II::MapIndex(int ARow) const
{
    if (ARow < 0 || ARow >= asgLayers->rowCount())
        return -1;
    // fillGrid stores the record index in the name item, which stands in the last column. The
    // column count must therefore still be the one the grid was filled with.
    const int nameCol = asgLayers->columnCount() - 1;
    const QTableWidgetItem* item = asgLayers->item(ARow, nameCol);
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

int TKroLayerPanel_II::gridRowOf(int AMapIndex) const
{
    // The reverse of MapIndex, found by a scan because sorting has put the records in another
    // order.
    for (int r = 0; r < asgLayers->rowCount(); ++r) {
        if (MapIndex(r) == AMapIndex)
            return r;
    }
    return -1;
}

void TKroLayerPanel_II::showRows(bool AAny)
{
    asgLayers->setVisible(AAny);
    pnlNoLayers->setVisible(!AAny);
    sbShow->setEnabled(AAny);
    sbHide->setEnabled(AAny);
}

void TKroLayerPanel_II::fillGrid(const std::vector<RowInfo>& Infos)
{
    const int h = imageSize() + 2;
    const bool cad = cad_ != nullptr;
    const int cols = cad ? 4 : 3;
    asgLayers->setColumnCount(cols);
    std::vector<int> order(Infos.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts indexes, not records: for "Walls" and "doors" the order is 1, 0, so table row 0 shows
    // "doors" and carries index 1. Names equal but for case keep the viewer's order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return QString::compare(Infos[a].Name, Infos[b].Name, Qt::CaseInsensitive) < 0;
    });
    asgLayers->setRowCount(static_cast<int>(Infos.size()));
    for (int r = 0; r < static_cast<int>(order.size()); ++r) {
        const int m = order[r];
        const RowInfo& info = Infos[m];
        auto* colour = new QTableWidgetItem;
        colour->setData(Qt::DecorationRole, colorSquare(info.Color, h - 2));
        asgLayers->setItem(r, 0, colour);
        asgLayers->setItem(r, 1, new QTableWidgetItem);
        if (cad)
            asgLayers->setItem(r, 2, new QTableWidgetItem);
        auto* name = new QTableWidgetItem(info.Name);
        name->setData(Qt::UserRole, m);
        name->setToolTip(info.Name);
        asgLayers->setItem(r, cols - 1, name);
        asgLayers->setRowHeight(r, h);
    }
    // Sized before the loop below, because setRowVisible and setRowFrozen write into these vectors
    // by index.
    rowVisible_.assign(Infos.size(), true);
    rowFrozen_.assign(Infos.size(), false);
    // Runs after the rows exist, since the pictures are set through a search for the record's
    // table row.
    for (int m = 0; m < static_cast<int>(Infos.size()); ++m) {
        setRowVisible(m, Infos[m].Visible);
        if (cad)
            setRowFrozen(m, Infos[m].Frozen);
    }
    sizeColumns();
}

// Changes only the panel's record and picture. The viewer and the state string are the caller's
// task, and the three should change together.
void TKroLayerPanel_II::setRowVisible(int AMapIndex, bool AVisible)
{
    rowVisible_[AMapIndex] = AVisible;
    const int r = gridRowOf(AMapIndex);
    if (r >= 0 && asgLayers->item(r, 1))
        asgLayers->item(r, 1)->setData(Qt::DecorationRole, ilLayers.value(AVisible ? 1 : 0));
}

// For CAD only: without a freeze column, column 2 holds the names and would receive the picture.
void TKroLayerPanel_II::setRowFrozen(int AMapIndex, bool AFrozen)
{
    rowFrozen_[AMapIndex] = AFrozen;
    const int r = gridRowOf(AMapIndex);
    if (r >= 0 && asgLayers->item(r, 2))
        asgLayers->item(r, 2)->setData(Qt::DecorationRole, ilLayers.value(AFrozen ? 3 : 2));
}

// Rebuilds the rows from the viewer's layers and applies the visibility to them. S is read and
// padded, but its existing characters are not changed here.
void TKroLayerPanel_II::HandleCADLayers(TKroDXFViewer_Base* V, QString& S, bool AShowHideAll, bool AShow)
{
    if (!V)
        return;
    // Sets the column count and buttons, so it must come before the grid is filled.
    SetViewer(V);
    layer_strings::Pad(S, V->LayerCount());
    Clear();
    std::vector<RowInfo> infos;
    {
        ViewerUpdateBracket bracket(V);
        for (int i = 0; i < V->LayerCount(); ++i) {
            // An empty layer is hidden in the viewer and gets no row, so later bulk changes pass
            // it by.
            if (hideEmptyLayers_ && !V->getHasEntities(i)) {
                V->setLayerVisible(i, false);
                continue;
            }
            bool visible;
            if (AShowHideAll)
                visible = AShow;
            else
                visible = layer_strings::CADVisible(S, i + 1);
            V->setLayerVisible(i, visible);
            infos.push_back({ V->getLayerName(i), V->getLayerColor(i), visible, V->getIsFrozen(i) });
            // The first number is the viewer's layer index from 0, the second the place in the
            // string from 1. PDF rows store a second number from 0 instead, which is why only PDF
            // code adds one when writing the string.
            rows_.push_back({ i, i + 1 });
        }
    }
    showRows(!rows_.empty());
    if (!rows_.empty())
        fillGrid(infos);
}

void TKroLayerPanel_II::HandlePDFLayers(TKroPdfLayerViewer* V, QString& S, bool AShowHideAll, bool AShow)
{
    if (!V || !V->HasImage())
        return;
    attachPdf(V);
    Clear();
    // Page counts from 1: page 3 gives index 2, and anything below 2 gives the first page.
    const int pageIndex = Page >= 2 ? Page - 1 : 0;
    const auto layers = V->PageLayers(pageIndex);
    layer_strings::Pad(S, static_cast<int>(layers.size()));
    std::vector<RowInfo> infos;
    bool changed = false;
    for (const auto& layer : layers) {
        // PDF layers without content get no row whatever the setting for empty layers says.
        if (!layer.HasEntities)
            continue;
        // Stricter than PDFVisible: here a layer is shown only if its character exists and is "1",
        // and layer 0 has no exception.
        bool want;
        if (AShowHideAll && AShow)
            want = true;
        else if (AShowHideAll)
            want = false;
        else
            want = layer.Layer + 1 >= 1 && layer.Layer + 1 <= S.length() && S.at(layer.Layer) == QLatin1Char('1');
        // Only layers that differ are written, so the snap matrix is dropped just when something
        // really changed.
        if (V->getOCGVisible(layer.OCG) != want) {
            layer_strings::SetChar(S, layer.Layer + 1, want);
            V->setOCGVisible(layer.OCG, want);
            changed = true;
        }
        infos.push_back({ layer.Name, V->getLayerColor(layer.Layer), want, false });
        rows_.push_back({ layer.OCG, layer.Layer });
    }
    showRows(!rows_.empty());
    if (!rows_.empty())
        fillGrid(infos);
    if (changed && OnInvalidateSnapMatrix)
        OnInvalidateSnapMatrix(this);
    V->RepaintViewer();
}

void TKroLayerPanel_II::UpdateCADLayers(TKroDXFViewer_Base* V, QString& S, bool AShowHideAll, bool AShow)
{
    if (!V)
        return;
    layer_strings::Pad(S, V->LayerCount());
    // The string is padded even when there are no rows, so the caller gets it back at full length.
    if (rows_.empty())
        return;
    ViewerUpdateBracket bracket(V);
    for (int m = 0; m < static_cast<int>(rows_.size()); ++m) {
        const int i = rows_[m].OCG;
        // A frozen layer keeps its visibility, its picture and its character, so "show all" leaves
        // a hidden frozen layer hidden.
        if (V->getIsFrozen(i))
            continue;
        const bool visible = AShowHideAll ? AShow : layer_strings::CADVisible(S, rows_[m].Layer);
        V->setLayerVisible(i, visible);
        setRowVisible(m, visible);
        // Written back so that S matches the viewer after "show all" or "hide all", where the old
        // characters were not consulted.
        layer_strings::SetChar(S, rows_[m].Layer, visible);
    }
}

void TKroLayerPanel_II::UpdatePDFLayers(TKroPdfLayerViewer* V, QString& S, bool AShowHideAll, bool AShow)
{
    if (!V || !V->HasImage())
        return;
    PanelBusyCursor busy;
    layer_strings::Pad(S, static_cast<int>(V->PageLayers(Page >= 2 ? Page - 1 : 0).size()));
    if (rows_.empty())
        return;
    {
        // The scope ends after the snap matrix is dropped, so the one repaint comes last.
        PdfInhibit inhibit(V);
        for (int m = 0; m < static_cast<int>(rows_.size()); ++m) {
            // PDFVisible takes the layer number from 0, while SetChar below needs it from 1.
            const bool visible = AShowHideAll ? AShow : layer_strings::PDFVisible(S, rows_[m].Layer);
            V->setOCGVisible(rows_[m].OCG, visible);
            setRowVisible(m, visible);
            layer_strings::SetChar(S, rows_[m].Layer + 1, visible);
        }
        if (OnInvalidateSnapMatrix)
            OnInvalidateSnapMatrix(this);
    }
}

void TKroLayerPanel_II::ShowClick(bool AShow)
{
    if (!viewer_ && !pdf_)
        return;
    PanelBusyCursor busy;
    QString s;
    if (OnGetLayerVisibility)
        OnGetLayerVisibility(s, this);
    // cad_ is tested first, as everywhere in the panel. The string starts empty if the owner has
    // no handler, and padding then fills it.
    if (cad_)
        UpdateCADLayers(cad_, s, true, AShow);
    else if (pdf_)
        UpdatePDFLayers(pdf_, s, true, AShow);
    if (OnUpdateLayerVisibility)
        OnUpdateLayerVisibility(s, this);
    // Row 0 of the sorted table, not layer 0; nothing happens when the table is empty.
    selectRow(0);
}

void TKroLayerPanel_II::FreezeClick(bool AFreeze)
{
    if (!cad_)
        return;
    PanelBusyCursor busy;
    QString f;
    if (OnGetLayerFreeze)
        OnGetLayerFreeze(f, this);
    layer_strings::Pad(f, cad_->LayerCount());
    {
        ViewerUpdateBracket bracket(cad_);
        if (!rows_.empty()) {
            for (int m = 0; m < static_cast<int>(rows_.size()); ++m) {
                cad_->FreezeLayer(rows_[m].OCG, AFreeze);
                setRowFrozen(m, AFreeze);
                // In this string "1" means frozen, so AFreeze goes in unchanged.
                layer_strings::SetChar(f, rows_[m].Layer, AFreeze);
            }
            // Done once after the loop, not per layer, and still within the update bracket.
            cad_->UpdateLayout();
        }
    }
    selectRow(0);
    if (OnUpdateLayerFreeze)
        OnUpdateLayerFreeze(f, this);
}

void TKroLayerPanel_II::ClickCell(int ARow, int ACol)
{
    if (HelpMode()) {
        if (OnHelpClick)
            OnHelpClick(this);
        return;
    }
    if (!viewer_ && !pdf_)
        return;
    // The click gives a table row, but the records are in the viewer's order, so it is mapped
    // before use.
    const int m = MapIndex(ARow);
    if (m < 0)
        return;
    PanelBusyCursor busy;
    // A copy, so the entry still holds for OnLayerClick if an owner's handler rebuilds the rows in
    // between.
    const TOCGArrayEntry entry = rows_[m];
    if (ACol == 1) {
        QString s;
        if (OnGetLayerVisibility)
            OnGetLayerVisibility(s, this);
        bool visible = rowVisible_[m];
        if (cad_) {
            layer_strings::Pad(s, cad_->LayerCount());
            // A frozen layer's visibility cannot change; the click reports what it still is.
            if (!cad_->getIsFrozen(entry.OCG)) {
                // Toggled from the viewer's state, not from the picture, so a change made
                // elsewhere is taken into account.
                visible = !cad_->getLayerVisible(entry.OCG);
                cad_->setLayerVisible(entry.OCG, visible);
                setRowVisible(m, visible);
                layer_strings::SetChar(s, entry.Layer, visible);
                cad_->UpdateLayout();
            } else {
                visible = cad_->getLayerVisible(entry.OCG);
            }
        } else if (pdf_) {
            // Lives until the end of this branch, so the repaint happens before the owner is told.
            PdfInhibit inhibit(pdf_);
            visible = !pdf_->getOCGVisible(entry.OCG);
            pdf_->setOCGVisible(entry.OCG, visible);
            setRowVisible(m, visible);
            layer_strings::SetChar(s, entry.Layer + 1, visible);
            if (OnInvalidateSnapMatrix)
                OnInvalidateSnapMatrix(this);
        }
        if (OnUpdateLayerVisibility)
            OnUpdateLayerVisibility(s, this);
        // The layer number counts from 1 for CAD and from 0 for PDF, as stored in the row.
        if (OnLayerClick)
            OnLayerClick(entry.Layer, visible, this);
    } else if (ACol == 2 && cad_) {
        QString f;
        if (OnGetLayerFreeze)
            OnGetLayerFreeze(f, this);
        layer_strings::Pad(f, cad_->LayerCount());
        {
            // The bracket closes before UpdateLayout is called.
            ViewerUpdateBracket bracket(cad_);
            const bool frozen = !cad_->getIsFrozen(entry.OCG);
            cad_->FreezeLayer(entry.OCG, frozen);
            setRowFrozen(m, frozen);
            layer_strings::SetChar(f, entry.Layer, frozen);
        }
        cad_->UpdateLayout();
        if (OnUpdateLayerFreeze)
            OnUpdateLayerFreeze(f, this);
    }
    // A click on the colour or the name changes no state and only selects.
    selectRow(ARow);
}

void TKroLayerPanel_II::selectRow(int ARow)
{
    if (ARow < 0 || ARow >= asgLayers->rowCount())
        return;
    // The name cell becomes current, so the highlight falls on the name. This does not emit
    // cellClicked, so ClickCell is not entered again.
    asgLayers->setCurrentCell(ARow, asgLayers->columnCount() - 1);
}

void TKroLayerPanel_II::selectLayerRow(int AValue, bool AByLayer)
{
    for (int r = 0; r < asgLayers->rowCount(); ++r) {
        const int m = MapIndex(r);
        if (m >= 0 && (AByLayer ? rows_[m].Layer : rows_[m].OCG) == AValue) {
            selectRow(r);
            return;
        }
    }
    // With no match the first row is taken. CAD callers use this for an empty list, whose -1
    // equals no layer index.
    selectRow(0);
}

// Shared worker of the CAD hide and show methods: Want gets a layer's index and its old visibility
// and returns the new one. False means that nothing was done, and callers then leave the selection
// alone. Unlike UpdateCADLayers it also sets frozen layers.
bool TKroLayerPanel_II::applyCAD(
    TKroDXFViewer_Base* V, QString& S, const std::function<bool(int OCG, bool Old)>& Want)
{
    if (!V || V->LayerCount() == 0)
        return false;
    layer_strings::Pad(S, V->LayerCount());
    ViewerUpdateBracket bracket(V);
    for (int m = 0; m < static_cast<int>(rows_.size()); ++m) {
        const bool visible = Want(rows_[m].OCG, rowVisible_[m]);
        V->setLayerVisible(rows_[m].OCG, visible);
        setRowVisible(m, visible);
        layer_strings::SetChar(S, rows_[m].Layer, visible);
    }
    return true;
}

// The PDF counterpart of applyCAD. Want receives the layer number, not the OCG. S is not padded
// first; SetChar lengthens it as needed.
void TKroLayerPanel_II::applyPDF(
    TKroPdfLayerViewer* V, QString& S, const std::function<bool(int Layer, bool Old)>& Want)
{
    if (!V)
        return;
    PdfInhibit inhibit(V);
    for (int m = 0; m < static_cast<int>(rows_.size()); ++m) {
        const bool visible = Want(rows_[m].Layer, rowVisible_[m]);
        V->setOCGVisible(rows_[m].OCG, visible);
        setRowVisible(m, visible);
        layer_strings::SetChar(S, rows_[m].Layer + 1, visible);
    }
    // Still under the inhibition, so the snap matrix is dropped before the repaint.
    if (OnInvalidateSnapMatrix)
        OnInvalidateSnapMatrix(this);
}

void TKroLayerPanel_II::HideLayerCAD(TKroDXFViewer_Base* V, int ALayer, QString& S)
{
    // ALayer is the viewer's index from 0. With 3 visible layers and an empty string, hiding layer
    // 1 gives "10111"; the others keep the state their rows had.
    if (applyCAD(V, S, [&](int ocg, bool old) { return ocg == ALayer ? false : old; }))
        selectLayerRow(ALayer, false);
}

void TKroLayerPanel_II::HideLayerPDF(TKroPdfLayerViewer* V, int ALayer, QString& S)
{
    applyPDF(V, S, [&](int layer, bool old) { return layer == ALayer ? false : old; });
    selectLayerRow(ALayer, true);
}

void TKroLayerPanel_II::HideOtherLayersCAD(TKroDXFViewer_Base* V, int ALayer, QString& S)
{
    // The named layer is shown even if it was hidden. With 3 layers and ALayer = 1 an empty string
    // becomes "01011".
    if (applyCAD(V, S, [&](int ocg, bool) { return ocg == ALayer; }))
        selectLayerRow(ALayer, false);
}

void TKroLayerPanel_II::HideOtherLayersPDF(TKroPdfLayerViewer* V, int ALayer, QString& S)
{
    applyPDF(V, S, [&](int layer, bool) { return layer == ALayer; });
    selectLayerRow(ALayer, true);
}

void TKroLayerPanel_II::HideLayerListCAD(TKroDXFViewer_Base* V, const std::vector<int>& L, QString& S)
{
    // Sets the whole table: unlisted layers become visible even if they were hidden, and an empty
    // list shows everything that has a row.
    if (applyCAD(V, S, [&](int ocg, bool) { return !listed(L, ocg); }))
        selectLayerRow(L.empty() ? -1 : L.front(), false);
}

void TKroLayerPanel_II::HideLayerListPDF(TKroPdfLayerViewer* V, const std::vector<int>& L, QString& S)
{
    applyPDF(V, S, [&](int layer, bool) { return !listed(L, layer); });
    selectLayerRow(L.empty() ? -1 : L.front(), true);
}

void TKroLayerPanel_II::ShowLayerListCAD(TKroDXFViewer_Base* V, const std::vector<int>& L, QString& S)
{
    // The reverse of hiding a list: unlisted layers are hidden, so an empty list hides every layer
    // that has a row.
    if (applyCAD(V, S, [&](int ocg, bool) { return listed(L, ocg); }))
        selectLayerRow(L.empty() ? -1 : L.front(), false);
}

void TKroLayerPanel_II::ShowLayerListPDF(TKroPdfLayerViewer* V, const std::vector<int>& L, QString& S)
{
    applyPDF(V, S, [&](int layer, bool) { return listed(L, layer); });
    selectLayerRow(L.empty() ? -1 : L.front(), true);
}

void TKroLayerPanel_II::FreezeLayerCAD(TKroDXFViewer_Base* V, int ALayer, QString& F)
{
    if (!V || V->LayerCount() == 0)
        return;
    layer_strings::Pad(F, V->LayerCount());
    for (int m = 0; m < static_cast<int>(rows_.size()); ++m) {
        // A layer without a row is not frozen, though the layout is still updated and a row
        // selected.
        if (rows_[m].OCG != ALayer)
            continue;
        V->FreezeLayer(ALayer, true);
        setRowFrozen(m, true);
        layer_strings::SetChar(F, rows_[m].Layer, true);
    }
    V->UpdateLayout();
    selectLayerRow(ALayer, false);
}

void TKroLayerPanel_II::FreezeOtherLayersCAD(TKroDXFViewer_Base* V, int ALayer, QString& F)
{
    if (!V || V->LayerCount() == 0)
        return;
    layer_strings::Pad(F, V->LayerCount());
    for (int m = 0; m < static_cast<int>(rows_.size()); ++m) {
        // The named layer is skipped, not thawed: if it was frozen before, it stays so.
        if (rows_[m].OCG == ALayer)
            continue;
        V->FreezeLayer(rows_[m].OCG, true);
        setRowFrozen(m, true);
        layer_strings::SetChar(F, rows_[m].Layer, true);
    }
    V->UpdateLayout();
    selectLayerRow(ALayer, false);
}

void TKroLayerPanel_II::FreezeLayerListCAD(TKroDXFViewer_Base* V, const std::vector<int>& L, QString&)
{
    if (!V || V->LayerCount() == 0)
        return;
    {
        ViewerUpdateBracket bracket(V);
        for (int m = 0; m < static_cast<int>(rows_.size()); ++m) {
            if (listed(L, rows_[m].OCG)) {
                V->FreezeLayer(rows_[m].OCG, true);
                setRowFrozen(m, true);
            }
        }
    }
    // Follows the bracket's end, so the layout is rebuilt from the finished set of freezes.
    V->UpdateLayout();
    selectLayerRow(L.empty() ? -1 : L.front(), false);
}

void TKroLayerPanel_II::ThawLayerListCAD(TKroDXFViewer_Base* V, const std::vector<int>& L, QString&)
{
    if (!V || V->LayerCount() == 0)
        return;
    {
        // Thaws what is listed (as its name says) and freezes the rest.
        ViewerUpdateBracket bracket(V);
        for (int m = 0; m < static_cast<int>(rows_.size()); ++m) {
            const bool frozen = !listed(L, rows_[m].OCG);
            V->FreezeLayer(rows_[m].OCG, frozen);
            setRowFrozen(m, frozen);
        }
    }
    V->UpdateLayout();
    selectLayerRow(L.empty() ? -1 : L.front(), false);
}

int TKroLayerPanel_II::ShowDialog(const std::function<void(TfrmAdvLayers_II&)>& AConfigure)
{
    // Both states are saved before the dialog opens, because cancelling has to put them back into
    // the viewer.
    QString before;
    if (OnGetLayerVisibility)
        OnGetLayerVisibility(before, this);
    QString frozenBefore;
    if (cad_) {
        frozenBefore = cad_->CreateFrozenLayerString();
    }
    TfrmAdvLayers_II dlg(this);
    dlg.SetAppColor(AppColor);
    if (!INIFile.isEmpty())
        dlg.SetINIFile(INIFile);
    if (!INISection.isEmpty())
        dlg.SetINISection(INISection);
    dlg.SetRegKey(RegKey);
    dlg.SetTheme(Theme);
    dlg.SetUseINI(UseINI);
    dlg.HideEmptyLayers = hideEmptyLayers_;
    dlg.LayersVisible = before;
    dlg.Page = Page;
    dlg.SetOCGArray(rows_);
    dlg.IsCAD = cad_ != nullptr;
    dlg.SetViewer(cad_ ? static_cast<TKroCustomViewer*>(cad_) : viewer_.data(), pdf_);
    // Runs last, so the caller can override any of the settings above.
    if (AConfigure)
        AConfigure(dlg);
    const int result = dlg.exec();
    if (result == QDialog::Accepted) {
        // A copy, because the update call pads and rewrites the string it is given. The owner
        // receives the dialog's own string.
        QString s = dlg.LayersVisible;
        if (cad_)
            UpdateCADLayers(cad_, s, false, false);
        else if (pdf_)
            UpdatePDFLayers(pdf_, s, false, false);
        if (OnUpdateLayerVisibility)
            OnUpdateLayerVisibility(dlg.LayersVisible, this);
        if (cad_) {
            // Freezes made in the dialog go back to the owner like the panel's own.
            for (int m = 0; m < static_cast<int>(rows_.size()); ++m)
                setRowFrozen(m, cad_->getIsFrozen(rows_[m].OCG));
            const QString frozen = cad_->CreateFrozenLayerString();
            // The owner hears of freezes only if the dialog changed them.
            if (frozen != frozenBefore && OnUpdateLayerFreeze)
                OnUpdateLayerFreeze(frozen, this);
        }
        return 1;
    }
    if (cad_) {
        // Freezes go back first: UpdateCADLayers skips frozen layers, so one that the dialog froze
        // would otherwise keep the visibility set there.
        cad_->FreezeLayers(frozenBefore);
        UpdateCADLayers(cad_, before, false, false);
        cad_->UpdateLayout();
    } else if (pdf_) {
        UpdatePDFLayers(pdf_, before, false, false);
    }
    return 2;
}

void TKroLayerPanel_II::SetComponentStyle(int AStyle)
{
    // Styles not named below keep the panel's own text colour.
    QColor c = palette().color(QPalette::WindowText);
    if (AStyle == ksOffice2016White)
        c = toQColor(5263440);
    else if (AStyle == ksOffice2016Gray)
        c = toQColor(4342338);
    else if (AStyle == ksOffice2016Black)
        c = toQColor(10921638);
    QPalette pal = Label1->palette();
    pal.setColor(QPalette::WindowText, c);
    Label1->setPalette(pal);
    update();
}

void TKroLayerPanel_II::layoutButtons()
{
    const int h = imageSize();
    const int W = pnlButtons->width();
    const int bw = sbShow->width();
    if (cad_) {
        // Four buttons of h + 2 leave the rest for five gaps of at most 4. With W = 100 and h = 20
        // the gap is 2.4, rounded to 2, and the buttons stand at 2, 26, 52 and 76.
        const int g = std::min(4, static_cast<int>(std::nearbyint((W - 4.0 * h - 8) / 5)));
        sbShow->move(W / 2 - bw - g, sbShow->y());
        sbHide->move(sbShow->x() - bw - g, sbHide->y());
        sbFreeze->move(sbShow->x() + bw + 2 * g, sbFreeze->y());
        sbThaw->move(sbFreeze->x() + bw + g, sbThaw->y());
    } else {
        // Two buttons and three gaps: for W = 100 and h = 20 the gap is capped at 4, which puts
        // Show at 52 and Hide at 26, even about the middle.
        const int g = std::min(4, static_cast<int>(std::nearbyint((W - 2.0 * h - 4) / 3)));
        sbShow->move(W / 2 + g / 2, sbShow->y());
        sbHide->move(sbShow->x() - bw - g, sbHide->y());
    }
    sbClosePanel->move(pnlCaption->width() - sbClosePanel->width(), 0);
}

int TKroLayerPanel_II::WidthForNames(int Characters) const
{
    // Counts three picture columns even for PDF, which shows two, so the names keep their room
    // when a CAD viewer is attached. The character width is an average, so wide letters may need
    // more.
    return 3 * (imageSize() + 2) + asgLayers->verticalScrollBar()->sizeHint().width()
        + asgLayers->fontMetrics().averageCharWidth() * Characters + 2 * asgLayers->frameWidth();
}

void TKroLayerPanel_II::SetNamesShown(int Characters)
{
    namesShown_ = std::max(0, Characters);
    keepNamesShown();
}

void TKroLayerPanel_II::keepNamesShown()
{
    // Zero, which negative values become too, leaves the minimum width untouched. The floor of 80
    // is the one the constructor sets.
    if (namesShown_ > 0)
        setMinimumWidth(std::max(80, WidthForNames(namesShown_)));
}

void TKroLayerPanel_II::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    // Font and style decide the character, scroll bar and frame widths, so the minimum has to be
    // worked out again.
    if (Event->type() == QEvent::FontChange || Event->type() == QEvent::StyleChange)
        keepNamesShown();
}

void TKroLayerPanel_II::sizeColumns()
{
    const int h = imageSize() + 2;
    const int cols = asgLayers->columnCount();
    for (int c = 0; c < cols - 1; ++c)
        asgLayers->setColumnWidth(c, h);
    int w = asgLayers->viewport()->width();
    // Before the first layout the viewport may have no width yet; the table's own width stands in.
    if (w <= 0)
        w = asgLayers->width();
    const bool allFit = asgLayers->rowCount() * h <= asgLayers->height();
    int name = w - (cols - 1) * h;
    // The bar is needed but not shown yet, so the viewport width still includes its room. Once it
    // is visible, the width already excludes it and nothing is taken off.
    if (!allFit && !asgLayers->verticalScrollBar()->isVisible())
        name -= asgLayers->verticalScrollBar()->sizeHint().width();
    asgLayers->setColumnWidth(cols - 1, std::max(name, 20));
    // The label starts at 8, so 16 leaves the same margin on both sides. The width must be fixed
    // before adjustSize, which then finds the height for the wrapped text.
    Label2->setFixedWidth(std::max(20, pnlNoLayers->width() - 16));
    Label2->adjustSize();
}

void TKroLayerPanel_II::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    layoutButtons();
    sizeColumns();
}

} // namespace zorvex
